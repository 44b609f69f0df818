// The board page's console (tools/view/BoardSession) as the REPL: '.' lines go to the probe,
// and a real board's port that fails is opened again once it is back.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "tests/unit/tools/PtyFarEnd.h"
#include "tests/unit/tools/cli/Run.h"
#include "tools/view/BoardSession.h"

namespace kestrevane {
namespace {

using view::BoardSession;
using view::BoardTarget;
using view::ConsoleReply;
using ::testing::HasSubstr;

// Exercises the page's console through BoardSession, once with a simulated board and once with a
// pseudo-terminal in place of a real one. console() sends a line to the board or the probe and
// returns text with a kind, and status() tells whether the board runs. The second test depends on
// its order: connect, lose the device, fail, then find a new device under the old name.
TEST(PageConsole, ADotLineIsAProbeRequestNotALineForTheBoard) {
    if (!testing::present(testing::sim_path())) GTEST_SKIP() << "kestrevane-sim not built";
    BoardTarget target;
    target.engine = testing::sim_path();
    target.client = testing::patient();
    BoardSession session(target);
    ASSERT_EQ(session.console("/AnalogIn/new p15 ai").text, "ai");
    const ConsoleReply voltage = session.console(".voltage p15 1.2");
    EXPECT_EQ(voltage.kind, ConsoleReply::Kind::answer);
    EXPECT_EQ(voltage.text, "ok");
    EXPECT_THAT(session.console("/ai/read").text, ::testing::StartsWith("0.36"));  // 1.2 V of 3.3 V
    EXPECT_EQ(session.console("/Base/objects").text, "ai") << "the board got no line of the probe's";
}

TEST(PageConsole, ARealBoardsPortIsOpenedAgainOnceItIsBack) {
    char directory[] = "/tmp/kv-pageXXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    // The session is given a link, not the device itself, so another pseudo-terminal can later
    // appear under the same path.
    const std::string port = std::string(directory) + "/board";
    auto first = std::make_unique<testing::PtyFarEnd>();
    ASSERT_EQ(symlink(first->device().c_str(), port.c_str()), 0);
    // The first answer is used up by connecting, the second by "/Base". The ".level" line between
    // them must not reach the port, or it would take the answer meant for "/Base".
    first->answer({"Base\n", "clear objects\n"});
    BoardTarget target;
    target.port = port;
    target.client = ClientOptions{std::chrono::seconds(5)};
    BoardSession session(target);
    EXPECT_EQ(session.console(".level LED1").text, "kestrevane: " + port + " has no probe: only a virtual board (--sim, --emu) has one");
    EXPECT_EQ(session.console("/Base").text, "clear objects");

    // Destroying the far end is the unplugging; the link stays and points to a device that is
    // gone.
    first.reset();  // unplugged
    EXPECT_EQ(session.console("/Base").kind, ConsoleReply::Kind::stopped);
    EXPECT_EQ(session.status()["state"], "stopped");
    EXPECT_THAT(session.console("/Base").text, HasSubstr("(the port is not back yet)"));

    testing::PtyFarEnd second;  // plugged in again
    // symlink() fails if the name exists, so the old link goes first.
    unlink(port.c_str());
    ASSERT_EQ(symlink(second.device().c_str(), port.c_str()), 0);
    // Opening the port again connects anew, so this end needs both answers too.
    second.answer({"Base\n", "clear objects\n"});
    const ConsoleReply back = session.console("/Base");
    EXPECT_EQ(back.kind, ConsoleReply::Kind::answer) << back.text;
    EXPECT_EQ(back.text, "clear objects");
    EXPECT_EQ(session.status()["state"], "running");
    unlink(port.c_str());
    // rmdir removes only an empty directory, hence the link is unlinked before it.
    rmdir(directory);
}

}  // namespace
}  // namespace kestrevane
