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

// Starts the built tool in a pseudo-terminal, types keys as a user would, and looks for the
// expected text on the screen. Most tests share a pattern: start a session, type at the prompt,
// wait for the output, leave, and check the exit status. A temporary HOME gives a test its own
// history file. The tests of Ctrl-C and of closing the terminal also look up the virtual board's
// folder through /proc while the tool runs, and check that it is gone afterwards.
Session repl_session(const std::string& home, const char* timeout = testing::kHangGuardSeconds,
                     const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv = {testing::tool_path(), "--sim", "--timeout", timeout};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("repl");
    return Session(argv, {"HOME=" + home});
}

class Repl : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here, ahead of mkdtemp, leaves home_ empty, which TearDown relies on.
        if (!testing::present(testing::sim_path())) GTEST_SKIP() << "kestrevane-sim not built";
        // mkdtemp writes the final name into this array, so it must be writable and not a string
        // constant.
        char home[] = "/tmp/kv-homeXXXXXX";
        ASSERT_NE(mkdtemp(home), nullptr);
        home_ = home;
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp. With an empty home_ the path below
        // would be "/.kestrevane_history", in the root directory.
        if (home_.empty()) return;
        // The history file has to go first, because rmdir refuses a directory that is not empty.
        unlink((home_ + "/.kestrevane_history").c_str());
        rmdir(home_.c_str());
    }
    // Gives an empty string if the file does not exist. The tests read it after the tool has
    // ended, when the history has been written.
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
    // Ctrl-D on an empty line is the ordinary way out and gives status 0.
    ASSERT_TRUE(session.type_at_prompt("\x04")) << session.screen();
    EXPECT_EQ(session.end_status(), 0) << session.screen();

    std::stringstream history;
    history << std::ifstream(home_ + "/.kestrevane_history").rdbuf();
    EXPECT_THAT(history.str(), HasSubstr("/led/read"));
}

TEST_F(Repl, AnErrorIsReportedAndTheSessionGoesOn) {
    Session session = repl_session(home_);
    // "/t/puts " has 8 characters and the text 260, which makes the 268 in the message.
    ASSERT_TRUE(session.type_at_prompt("/t/puts " + std::string(260, 'x') + "\r")) << session.screen();
    ASSERT_TRUE(session.shows("kestrevane: the line has 268 characters")) << session.screen();
    // A second command proves that the error ended neither the session nor the board.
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
    // The line is complete enough to make an object if it were sent by mistake, which the listing
    // below would reveal.
    ASSERT_TRUE(session.type_at_prompt("/DigitalOut/new LED1 le\x03")) << session.screen();
    ASSERT_TRUE(session.shows("^C\r\n")) << session.screen();
    // The dropped line is gone: what follows is a line of its own.
    ASSERT_TRUE(session.type_at_prompt("/Base/objects\r")) << session.screen();
    // The echo followed at once by an empty line is the board's answer when no objects exist.
    ASSERT_TRUE(session.shows("/Base/objects\r\n\r\n")) << "no object was made: " << session.screen();
    // On an empty line the first Ctrl-C gives just the hint; the second one, with nothing typed in
    // between, leaves.
    ASSERT_TRUE(session.type_at_prompt("\x03")) << session.screen();
    ASSERT_TRUE(session.shows("(Ctrl-C once more, or Ctrl-D, leaves)")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("\x03")) << session.screen();
    EXPECT_EQ(session.end_status(), 0) << session.screen();
    EXPECT_THAT(history(), HasSubstr("/Base/objects"));
    // "LED1" occurs in the dropped line alone, so finding it would show that the line was stored.
    EXPECT_THAT(history(), ::testing::Not(HasSubstr("LED1"))) << "the dropped line is not kept";
}

TEST_F(Repl, TabCompletesPinWordsAndSilentMistakesAreNoted) {
    Session session = repl_session(home_);
    // LED1 to LED4 share no more than "LED", so the first Tab has nothing to add and the second
    // lists them.
    ASSERT_TRUE(session.type_at_prompt("/DigitalOut/new LED\t\t")) << session.screen();
    ASSERT_TRUE(session.shows("LED4")) << "the four LEDs offered: " << session.screen();
    // The prompt still holds "/DigitalOut/new LED", so these keys finish the line as "LED2 led".
    // They are sent without waiting for a new prompt.
    session.type("2 led\r");
    ASSERT_TRUE(session.shows("\r\nled\r\n")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("/led/wrte 1\r")) << session.screen();
    // The board's empty answer, then the note.
    ASSERT_TRUE(session.shows("\r\n\r\nkestrevane: note: led has no method \"wrte\" (did you mean \"write\"?)"))
        << session.screen();
    ASSERT_TRUE(session.type_at_prompt("\x04")) << session.screen();
    EXPECT_EQ(session.end_status(), 0) << session.screen();
}

TEST_F(Repl, TabPutsInWhatTheMatchesShareAndListsThemInTheBoardsOrder) {
    Session session = repl_session(home_);
    // "/Digi" becomes "/Digital" (three classes share it), "O" decides, and at the pins a second
    // Tab lists them as the board description does: p5 before p10, the LEDs after p30.
    ASSERT_TRUE(session.type_at_prompt("/Digi\tO\tn\t\t\t")) << session.screen();
    // The words are looked for in the order the list must have. Sorted by letters, p10 would come
    // before p5 and the LEDs before the pins.
    for (const char* pin : {"p5", "p6", "p9", "p10", "p29", "p30", "LED1", "LED4"}) {
        ASSERT_TRUE(session.shows(pin)) << pin << " out of the board's order: " << session.screen();
    }
    ASSERT_TRUE(session.shows("kv> /DigitalOut/new ")) << "the line again below the list: " << session.screen();
    // Typed straight on, because the list has been followed by the same unfinished line.
    session.type("LED1 led\r");
    ASSERT_TRUE(session.shows("\r\nled\r\n")) << session.screen();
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
    // Completes "LED" to "LED1". The level of 1 comes from the write above, so the probe and the
    // board's own command agree about the same pin.
    session.type("1\r");
    ASSERT_TRUE(session.shows(".level LED1\r\n1\r\n")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt(".lc\t\r")) << session.screen();
    ASSERT_TRUE(session.shows("\r\nKestrevane mode |wait for command\r\n")) << session.screen();
    // A known request without its argument is answered by the tool with its usage, whereas an
    // unknown one below brings back an error.
    ASSERT_TRUE(session.type_at_prompt(".level\r")) << session.screen();
    ASSERT_TRUE(session.shows("kestrevane: usage: .level PIN\r\n")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt(".uart\r")) << session.screen();
    ASSERT_TRUE(session.shows("kestrevane: usage: .uart N baud or .uart N send TEXT or")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt(".frobnicate\r")) << session.screen();
    ASSERT_TRUE(session.shows("error: unknown request frobnicate")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("\x04")) << session.screen();
    EXPECT_EQ(session.end_status(), 0) << session.screen();
}

// The folder of the virtual board a session runs: the "--probe" argument of its engine.
std::string board_folder(pid_t session) {
    // Linux lists the children of a thread here. The tool starts the engine as its child, and the
    // first number is taken.
    std::ifstream children("/proc/" + std::to_string(session) + "/task/" + std::to_string(session) + "/children");
    pid_t engine = 0;
    // The empty string stands for not found. exists("") is false, so the callers' assertion then
    // fails with a clear message.
    if (!(children >> engine)) return "";
    std::stringstream command;
    command << std::ifstream("/proc/" + std::to_string(engine) + "/cmdline").rdbuf();
    // The arguments in cmdline are separated by NUL characters, which the string keeps, so find
    // can look for them.
    const std::string words = command.str();
    const std::size_t probe = words.find("--probe");
    if (probe == std::string::npos) return "";
    // "--probe" has 7 characters and its NUL is the eighth, so the value starts at probe + 8 and
    // runs to the next NUL.
    const std::string socket = words.substr(probe + 8, words.find('\0', probe + 8) - probe - 8);
    // Cutting at the last slash leaves the folder: "/tmp/x/socket" would give "/tmp/x".
    return socket.substr(0, socket.rfind('/'));
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TEST_F(Repl, CtrlCWhileAnAnswerIsAwaitedGivesUpTheWaitAndKeepsTheSession) {
    Session session = repl_session(home_);
    ASSERT_TRUE(session.type_at_prompt("/Serial/new p9 p10 ser\r")) << session.screen();
    ASSERT_TRUE(session.shows("\r\nser\r\n")) << session.screen();
    // Read while the tool runs, since its entry in /proc is gone once it has ended.
    const std::string folder = board_folder(session.pid());
    ASSERT_TRUE(exists(folder)) << "no board folder found: " << folder;
    // Nothing feeds UART3: the getc waits until the probe sends a byte.
    ASSERT_TRUE(session.type_at_prompt("/ser/getc\r")) << session.screen();
    // The echo shows that the line was entered; a Ctrl-C sent earlier could hit the prompt and
    // merely drop the line.
    ASSERT_TRUE(session.shows("/ser/getc\r\n")) << session.screen();
    ASSERT_TRUE(session.type_as_signal("\x03")) << session.screen();
    ASSERT_TRUE(session.shows("the wait for the answer is given up")) << session.screen();
    // The probe has its own way into the board, so this works while the console is stuck. The byte
    // is also what lets the getc finish.
    ASSERT_TRUE(session.type_at_prompt(".uart 3 send x\r")) << session.screen();
    ASSERT_TRUE(session.shows("\r\nok\r\n")) << session.screen();
    // The getc's late answer (120) is dropped: the next line gets its own.
    ASSERT_TRUE(session.type_at_prompt("/Base/objects\r")) << session.screen();
    // If the late answer were not dropped, "120" would appear here in place of "ser", and later
    // answers would be off by one.
    ASSERT_TRUE(session.shows("/Base/objects\r\nser\r\n")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("exit\r")) << session.screen();
    EXPECT_EQ(session.end_status(), 0) << session.screen();
    // Giving up a wait must not spoil the cleanup on a normal exit.
    EXPECT_FALSE(exists(folder)) << folder << " is left behind";
}

// Here the lines come from the command line, with no prompt to return to, so Ctrl-C ends the whole
// run.
TEST_F(Repl, CtrlCEndsALineRunWithNothingOfTheBoardLeft) {
    Session session({testing::tool_path(), "--sim", "--timeout", testing::kHangGuardSeconds, "/Serial/new p9 p10 ser",
                     "/ser/getc"},
                    {});
    // Seeing the first answer means that the board is up and its folder can be looked for.
    ASSERT_TRUE(session.shows("ser\r\n")) << session.screen();
    const std::string folder = board_folder(session.pid());
    ASSERT_TRUE(exists(folder)) << "no board folder found: " << folder;
    ASSERT_TRUE(session.type_as_signal("\x03")) << session.screen();
    // The shell's convention for a program ended by a signal: 128 + 2 = 130.
    EXPECT_EQ(session.end_status(), 128 + SIGINT) << session.screen();
    EXPECT_THAT(session.screen(), HasSubstr("kestrevane: interrupted (Ctrl-C)"));
    // An interrupted run still has to end its board and remove the folder.
    EXPECT_FALSE(exists(folder)) << folder << " is left behind";
}

// "quit" typed as a line is taken by the tool itself and leaves with status 0, as "exit" and
// Ctrl-D do.
TEST_F(Repl, QuitLeaves) {
    Session session = repl_session(home_);
    ASSERT_TRUE(session.type_at_prompt("quit\r")) << session.screen();
    EXPECT_EQ(session.end_status(), 0) << session.screen();
}

TEST_F(Repl, ClosingTheTerminalLeavesNothingOfTheBoardBehind) {
    // The two rounds differ in what the tool is doing when the terminal goes: reading keys, or
    // waiting for an answer that will not come.
    for (bool awaiting : {false, true}) {
        const char* what = awaiting ? "while an answer is awaited" : "at the prompt";
        // The board, stuck in its getc, is ended after the time-out.
        Session session = repl_session(home_, "2");
        ASSERT_TRUE(session.type_at_prompt("/Serial/new p9 p10 ser\r")) << session.screen();
        ASSERT_TRUE(session.shows("\r\nser\r\n")) << session.screen();
        if (awaiting) {
            ASSERT_TRUE(session.type_at_prompt("/ser/getc\r")) << session.screen();
            ASSERT_TRUE(session.shows("/ser/getc\r\n")) << session.screen();
        } else {
            // Waits for the prompt to be back, so the hang-up meets the tool while it reads a
            // line.
            ASSERT_TRUE(session.shows("kv> ")) << session.screen();
        }
        const std::string folder = board_folder(session.pid());
        ASSERT_TRUE(exists(folder)) << what << ": no board folder found: " << folder;
        session.hang_up();
        // The folder may be checked only after the process has ended; before that the cleanup
        // could still be going on.
        session.wait_for_end();
        EXPECT_FALSE(exists(folder)) << what << ": " << folder << " is left behind";
    }
}

TEST_F(Repl, AFatalStopIsShownAndAFreshVirtualBoardOffered) {
    // Without --force the tool would hold back a line known to stop the board, and the stop could
    // not be shown.
    Session session = repl_session(home_, testing::kHangGuardSeconds, {"--force"});  // lines that stop the board go
    ASSERT_TRUE(session.type_at_prompt("/DigitalOut/new LED1 led\r")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("/AnalogIn/new p5\r")) << session.screen();
    ASSERT_TRUE(session.shows("board stopped: pinmap not found for peripheral")) << session.screen();
    // Return alone takes the answer in capitals, yes. The second argument names the text to wait
    // for in place of the usual prompt.
    ASSERT_TRUE(session.type_at_prompt("\r", "Start a fresh virtual board? [Y/n] ")) << session.screen();
    ASSERT_TRUE(session.shows("A fresh virtual board")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("/Base/objects\r")) << session.screen();
    // The LED object made before the stop is gone, which shows that the new board is not the old
    // one resumed.
    ASSERT_TRUE(session.shows("/Base/objects\r\n\r\n")) << "nothing of the last board: " << session.screen();
    ASSERT_TRUE(session.type_at_prompt("/AnalogIn/new p6\r")) << session.screen();
    // Declining leaves no board to talk to, so the session ends, and with status 1 because the
    // board had stopped.
    ASSERT_TRUE(session.type_at_prompt("n\r", "Start a fresh virtual board? [Y/n] ")) << session.screen();
    EXPECT_EQ(session.end_status(), 1) << session.screen();
    // The search is for "p6" alone because the stored line has no plain blanks to match.
    EXPECT_THAT(history(), HasSubstr("p6")) << "kept on this way out too (libedit writes blanks as \\040)";
}

}  // namespace
}  // namespace kestrevane
