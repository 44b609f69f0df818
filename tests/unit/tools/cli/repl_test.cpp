// The interactive session through a pseudo-terminal, as a user at a terminal sees it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/unit/tools/cli/Run.h"
#include "tests/unit/tools/cli/Session.h"

namespace kestrevane {
namespace {

using testing::Session;
using ::testing::HasSubstr;

Session repl_session(const std::string& home) {
    return Session({testing::tool_path(), "--sim", "--timeout", testing::kHangGuardSeconds, "repl"}, {"HOME=" + home});
}

class Repl : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::present(testing::sim_path())) GTEST_SKIP() << "kestrevane-sim not built";
        char home[] = "/tmp/kv-homeXXXXXX";
        ASSERT_NE(mkdtemp(home), nullptr);
        home_ = home;
    }
    void TearDown() override {
        if (home_.empty()) return;
        unlink((home_ + "/.kestrevane_history").c_str());
        rmdir(home_.c_str());
    }
    std::string history() const {
        std::stringstream text;
        text << std::ifstream(home_ + "/.kestrevane_history").rdbuf();
        return text.str();
    }
    std::string home_;
};

TEST_F(Repl, TabCompletesClassesFunctionsObjectsAndMethodsFromTheBoard) {
    Session session = repl_session(home_);
    // Class, then its function; the name typed in full.
    ASSERT_TRUE(session.type_at_prompt("/DigitalOu\tn\tLED1 led\r")) << session.screen();
    ASSERT_TRUE(session.shows("\r\nled\r\n")) << session.screen();
    // The new object is completed (the listing was refreshed after "new"), then its method.
    ASSERT_TRUE(session.type_at_prompt("/le\tw\t1\r")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("/led/r\t\r")) << session.screen();
    ASSERT_TRUE(session.shows("\r\n1\r\n")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("\x04")) << session.screen();
    EXPECT_EQ(session.end_status(), 0) << session.screen();

    std::stringstream history;
    history << std::ifstream(home_ + "/.kestrevane_history").rdbuf();
    EXPECT_THAT(history.str(), HasSubstr("/led/read"));
}

TEST_F(Repl, AnErrorIsReportedAndTheSessionGoesOn) {
    Session session = repl_session(home_);
    ASSERT_TRUE(session.type_at_prompt("/t/puts " + std::string(260, 'x') + "\r")) << session.screen();
    ASSERT_TRUE(session.shows("kestrevane: the line has 268 characters")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("/Base\r")) << session.screen();
    ASSERT_TRUE(session.shows("\r\nclear objects\r\n")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("\x04")) << session.screen();
    EXPECT_EQ(session.end_status(), 0) << session.screen();
}

TEST_F(Repl, OneLineAtTheStartSaysHowToGetHelpAndLeave) {
    Session session = repl_session(home_);
    ASSERT_TRUE(session.shows("kestrevane on kestrevane-sim: type help for help, Tab completes, Ctrl-D leaves.\r\n"))
        << session.screen();
    ASSERT_TRUE(session.type_at_prompt("help\r")) << session.screen();
    ASSERT_TRUE(session.shows("Ctrl-C drops the line")) << "answered here, not by the board: " << session.screen();
    ASSERT_TRUE(session.type_at_prompt("\x04")) << session.screen();
    EXPECT_EQ(session.end_status(), 0) << session.screen();
}

TEST_F(Repl, CtrlCDropsTheLineAndTwiceOnAnEmptyLineLeavesWithTheHistoryKept) {
    Session session = repl_session(home_);
    ASSERT_TRUE(session.type_at_prompt("/Base\r")) << session.screen();
    ASSERT_TRUE(session.shows("\r\nclear objects\r\n")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("/DigitalOut/new LED1 le\x03")) << session.screen();
    ASSERT_TRUE(session.shows("^C\r\n")) << session.screen();
    // The dropped line is gone: what follows is a line of its own.
    ASSERT_TRUE(session.type_at_prompt("/Base/objects\r")) << session.screen();
    ASSERT_TRUE(session.shows("/Base/objects\r\n\r\n")) << "no object was made: " << session.screen();
    ASSERT_TRUE(session.type_at_prompt("\x03")) << session.screen();
    ASSERT_TRUE(session.shows("(Ctrl-C once more, or Ctrl-D, leaves)")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("\x03")) << session.screen();
    EXPECT_EQ(session.end_status(), 0) << session.screen();
    EXPECT_THAT(history(), HasSubstr("/Base/objects"));
    EXPECT_THAT(history(), ::testing::Not(HasSubstr("LED1"))) << "the dropped line is not kept";
}

TEST_F(Repl, TabCompletesPinWordsAndSilentMistakesAreNoted) {
    Session session = repl_session(home_);
    ASSERT_TRUE(session.type_at_prompt("/DigitalOut/new LED\t\t")) << session.screen();
    ASSERT_TRUE(session.shows("LED4")) << "the four LEDs offered: " << session.screen();
    session.type("2 led\r");
    ASSERT_TRUE(session.shows("\r\nled\r\n")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("/led/wrte 1\r")) << session.screen();
    // The board's empty answer, then the note.
    ASSERT_TRUE(session.shows("\r\n\r\nkestrevane: note: led has no method \"wrte\" (did you mean \"write\"?)"))
        << session.screen();
    ASSERT_TRUE(session.type_at_prompt("\x04")) << session.screen();
    EXPECT_EQ(session.end_status(), 0) << session.screen();
}

TEST_F(Repl, ALineStartingWithADotAsksTheProbeWithCompletion) {
    Session session = repl_session(home_);
    ASSERT_TRUE(session.type_at_prompt("/DigitalOut/new LED1 led\r")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("/led/write 1\r")) << session.screen();
    // ".lev" completes to the request, "LED" to the LED pins.
    ASSERT_TRUE(session.type_at_prompt(".lev\tLED\t\t")) << session.screen();
    ASSERT_TRUE(session.shows("LED4")) << session.screen();
    session.type("1\r");
    ASSERT_TRUE(session.shows(".level LED1\r\n1\r\n")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt(".lc\t\r")) << session.screen();
    ASSERT_TRUE(session.shows("\r\nKestrevane mode |wait for command\r\n")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt(".frobnicate\r")) << session.screen();
    ASSERT_TRUE(session.shows("error: unknown request frobnicate")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("\x04")) << session.screen();
    EXPECT_EQ(session.end_status(), 0) << session.screen();
}

TEST_F(Repl, AFatalStopIsShownAndAFreshVirtualBoardOffered) {
    Session session = repl_session(home_);
    ASSERT_TRUE(session.type_at_prompt("/DigitalOut/new LED1 led\r")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("/AnalogIn/new p5\r")) << session.screen();
    ASSERT_TRUE(session.shows("board stopped: pinmap not found for peripheral")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("\r", "Start a fresh virtual board? [Y/n] ")) << session.screen();
    ASSERT_TRUE(session.shows("A fresh virtual board")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("/Base/objects\r")) << session.screen();
    ASSERT_TRUE(session.shows("/Base/objects\r\n\r\n")) << "nothing of the last board: " << session.screen();
    ASSERT_TRUE(session.type_at_prompt("/AnalogIn/new p6\r")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("n\r", "Start a fresh virtual board? [Y/n] ")) << session.screen();
    EXPECT_EQ(session.end_status(), 1) << session.screen();
    EXPECT_THAT(history(), HasSubstr("p6")) << "kept on this way out too (libedit writes blanks as \\040)";
}

}  // namespace
}  // namespace kestrevane
