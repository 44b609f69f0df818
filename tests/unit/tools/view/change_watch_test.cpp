// The page server's wait for a change, against a board's own probe server: it answers at once
// on a new board, stays quiet (and keeps its request asked) while the board is idle, and wakes
// on a change; a board that has gone is told apart from a quiet one.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "chip/sc.h"
#include "sim/Board.h"
#include "tools/client/ProbeLink.h"
#include "tools/view/ChangeWatch.h"

namespace kestrevane::testing {
namespace {

using Outcome = view::ChangeWatch::Outcome;

// Far beyond any answer's time: a wait that should end on a change fails instead of hanging.
constexpr std::chrono::seconds kHangGuard{30};
// A quiet board's wait ends at this, without an answer.
constexpr std::chrono::milliseconds kQuietWait{100};

class ChangeWatchTest : public ::testing::Test {
protected:
    std::string path = ::testing::TempDir() + "kv-change-" + std::to_string(::getpid()) + ".sock";
    sim::Board board;
    std::unique_ptr<sim::ProbeServer> server = std::make_unique<sim::ProbeServer>(board, path);
    view::ChangeWatch watch;

    Outcome wait(std::chrono::milliseconds limit) { return watch.wait(path, HostClock::now() + limit); }
    std::string ask(const std::string& request) {
        ProbeLink link;
        if (!link.connect(path)) return "<no probe>";
        return link.request(request, HostClock::now() + kHangGuard).value_or("<no answer>");
    }
};

TEST_F(ChangeWatchTest, QuietUntilTheBoardChanges) {
    EXPECT_EQ(wait(kHangGuard), Outcome::changed) << "a new board is looked at once";
    EXPECT_EQ(wait(kQuietWait), Outcome::quiet);
    ask("level p5");  // a reading is no change
    ask("state");
    EXPECT_EQ(wait(kQuietWait), Outcome::quiet) << "the request stays asked across quiet waits";
    EXPECT_EQ(ask("drive p5 1"), "ok");
    EXPECT_EQ(wait(kHangGuard), Outcome::changed);
    const uint32_t pconp = lpc1768::SC_BASE + lpc1768::SC_PCONP;
    board.write(pconp, board.read(pconp, 4), 4);  // written back as it is
    EXPECT_EQ(wait(kHangGuard), Outcome::changed) << "any register written";
    EXPECT_EQ(wait(kQuietWait), Outcome::quiet);
}

TEST_F(ChangeWatchTest, ABoardThatHasGoneIsNotQuiet) {
    EXPECT_EQ(wait(kHangGuard), Outcome::changed);
    EXPECT_EQ(wait(kQuietWait), Outcome::quiet);
    server.reset();
    EXPECT_EQ(wait(kHangGuard), Outcome::gone) << "the connection closed";
    EXPECT_EQ(wait(kHangGuard), Outcome::gone) << "nothing listens";
    EXPECT_EQ(watch.wait("", HostClock::now() + kHangGuard), Outcome::gone) << "no probe at all";
    server = std::make_unique<sim::ProbeServer>(board, path);
    EXPECT_EQ(wait(kHangGuard), Outcome::changed) << "a board at the path again is looked at once";
}

}  // namespace
}  // namespace kestrevane::testing
