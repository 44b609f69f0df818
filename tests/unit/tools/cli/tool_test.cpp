// The tool as a user runs it: what it prints, its error lines and its exit status.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/unit/tools/PtyFarEnd.h"
#include "tests/unit/tools/cli/Run.h"
#include "tools/client/ImageClasses.h"

namespace kestrevane {
namespace {

using testing::present;
using testing::Ran;
using testing::run_tool;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Serves in two roles: the fake board sends it to get the tool through its connect, and the last
// test expects it from a real engine as the answer to an empty line.
const std::string kListing = image_class_listing();

TEST(Tool, PortsThatCannotBeUsedAreOneLineAndAFailure) {
    testing::PtyFarEnd silent;
    testing::PtyFarEnd noisy;
    // The first byte is a UTF-8 continuation byte, which cannot start a character, so the reply
    // cannot pass as text.
    noisy.answer({"\x9f\xe6\x1e\x80\xf8"});
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        // Compared as a prefix, because the noise case gives only the beginning of its message.
        std::string error;
    } cases[] = {
        {"missing device", {"--port", "/nonexistent/ttyACM7", "/x"}, {},
         "kestrevane: cannot open /nonexistent/ttyACM7: No such file or directory\n"},
        {"device from the environment", {"/x"}, {"KESTREVANE_PORT=/nonexistent/ttyACM3"},
         "kestrevane: cannot open /nonexistent/ttyACM3: No such file or directory\n"},
        // This test holds the far end's device open too: the message names it, as fuser would.
        {"silent board", {"--port", silent.device(), "--timeout", "0.3", "/x"}, {},
         "kestrevane: no answer from " + silent.device() + " within 0.3 s (the board may still be busy with the line; " +
             silent.device() + " is also open in unit_tools_cli (pid " + std::to_string(getpid()) + "), which may take the answers)\n"},
        {"noise at the connect", {"--port", noisy.device(), "--timeout", "0.3", "/x"}, {},
         "kestrevane: the answer from " + noisy.device() + " is not text: most likely a baud-rate mismatch"},
    };
    for (const Case& c : cases) {
        Ran ran = run_tool(c.arguments, c.environment);
        EXPECT_EQ(ran.status, 1) << c.what;
        EXPECT_THAT(ran.err, StartsWith(c.error)) << c.what;
        // The first newline being the last character proves a single, finished line. Empty text
        // would satisfy this as well, since npos equals size() - 1 there, so the prefix check
        // above has to stay.
        EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << c.what << ": one line";
        EXPECT_EQ(ran.out, "") << c.what;
    }
}

// Bytes a device sends reach the user's terminal escaped, in answers and in errors alike: a
// C1 "clear screen" (valid UTF-8, so an answer) and a lone carriage return (which would
// overwrite the line).
TEST(Tool, ADeviceCannotWriteControlsToTheTerminal) {
    struct Case {
        const char* what;
        // The literals in the table are split before "2J" because a hex escape takes every hex
        // digit that follows: the 2 would otherwise become part of \x9b.
        std::string reply;
        std::string out, err;
    } cases[] = {
        {"in an answer", "\xc2\x9b" "2J\rdone\n", "\\xc2\\x9b2J\\rdone\n", ""},
        {"in a stop's message", "\xc2\x9b" "2J\rboard ok",  "",
         "kestrevane: board stopped: \\xc2\\x9b2J\\rboard ok (no line end, and nothing more within 0.3 s)\n"},
    };
    for (const Case& c : cases) {
        // A new far end for each case, so that no reply or unread byte of one case reaches the
        // next.
        testing::PtyFarEnd board;
        // The second reply names read as a method of x, which leaves the tool nothing to note, so
        // standard error holds only what the case expects. Without a line end, the last reply
        // counts as a stop once 0.3 s pass in silence.
        board.answer({std::string(kListing) + "\n", "read\n", c.reply});  // the connect, the note's /x, /x/read
        Ran ran = run_tool({"--port", board.device(), "--timeout", "0.3", "/x/read"});
        EXPECT_EQ(ran.out, c.out) << c.what;
        EXPECT_EQ(ran.err, c.err) << c.what;
    }
}

// "/t/puts " is 8 characters and the filler 250, which makes 258 against the limit of 254. The
// line before it is valid, so the test also shows that all lines are measured before the first is
// sent.
TEST(Tool, LinesTheBoardCannotTakeAsOneCommandAreRefusedBeforeAnythingIsSent) {
    testing::PtyFarEnd board;
    Ran ran = run_tool({"--port", board.device(), "/led/write 1", "/t/puts " + std::string(250, 'x')});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "kestrevane: the line has 258 characters; the board takes at most 254 in one command\n");
    // Covers the connect too: not even its bytes may have reached the device.
    EXPECT_FALSE(board.bytes_waiting());
}

// A misused command line ends with status 2, which sets it apart from the status 1 of a run that
// failed.
TEST(Tool, MisusedCommandLinesAreOneLineThatPointsToTheHelp) {
    for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
             {}, {"--baud"}, {"--timeout", "0", "/x"}, {"--frobnicate", "/x"}, {"-p", "/dev/pts/1", "repl"}, {"run"},
             {"--sim", "--port", "/dev/x", "/x"}, {"--sim", "--emu", "/x"}}) {
        Ran ran = run_tool(arguments);
        EXPECT_EQ(ran.status, 2) << ::testing::PrintToString(arguments);
        EXPECT_THAT(ran.err, StartsWith("kestrevane: ")) << ::testing::PrintToString(arguments);
        EXPECT_THAT(ran.err, HasSubstr("kestrevane --help")) << ::testing::PrintToString(arguments);
        EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << ::testing::PrintToString(arguments) << ": one line";
        EXPECT_EQ(ran.out, "");
    }
}

// The same through each engine: skipped only where the engine has not been built.
class ToolOnEngine : public ::testing::TestWithParam<const char*> {
protected:
    // A skip in SetUp keeps the test body from running. The emulator needs both its program and a
    // readable image, the simulator only its program.
    void SetUp() override {
        bool emu = std::string(GetParam()) == "--emu";
        if (!present(emu ? testing::emu_path() : testing::sim_path())) GTEST_SKIP() << GetParam() << ": engine not built";
        if (emu && access(testing::image_path().c_str(), R_OK) != 0) GTEST_SKIP() << "image not built";
    }
};

// A write has no result, but its empty answer still takes a line, so the output can be matched to
// the commands by position: "led", "", "1".
TEST_P(ToolOnEngine, EachLineIsAnsweredOnItsOwnLine) {
    Ran ran = run_tool({GetParam(), "--timeout", testing::kHangGuardSeconds, "/DigitalOut/new LED1 led", "/led/write 1", "/led/read"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "led\n\n1\n");
}

// --force is needed because the tool would otherwise hold back the AnalogIn line. The read after
// it gets no answer, which is why the output ends at "led".
TEST_P(ToolOnEngine, AFatalStopEndsTheRunWithItsMessage) {
    Ran ran = run_tool({GetParam(), "--force", "--timeout", testing::kHangGuardSeconds, "/DigitalOut/new LED1 led", "/AnalogIn/new p5", "/led/read"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "led\n");
    // After the note that --force sends the line despite.
    EXPECT_THAT(ran.err, HasSubstr(")\nkestrevane: board stopped: pinmap not found for peripheral (kestrevane-"));
    // The engine's own exit status is reported as well, apart from the tool's status checked
    // above.
    EXPECT_THAT(ran.err, HasSubstr(" stopped (status 1))\n"));
}

// Notes are advice: the mistaken lines still go to the board, each gets its answer, and the run
// ends with 0. Even the object on the unknown pin is made, as the answer "x" shows.
TEST_P(ToolOnEngine, SilentMistakesAreNotedBesideTheBoardsAnswers) {
    Ran ran = run_tool({GetParam(), "--timeout", testing::kHangGuardSeconds, "/DigitalOut/new LED1 led", "/led/wrte 1", "/nosuch/read", "/DigitalOut/new p99 x"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "led\n\n\nx\n") << "the board's answers stand";
    // Compared whole, so an extra note, such as one about the valid first line, would fail the
    // test too.
    EXPECT_EQ(ran.err,
              "kestrevane: note: led has no method \"wrte\" (did you mean \"write\"?); it has: write read delete\n"
              "kestrevane: note: the board has no object or class \"nosuch\"\n"
              "kestrevane: note: \"p99\" names no pin: the board reads it as NC (docs/pins.md)\n");
}

// More objects than one answer can name: the listings are cut at 255 characters, and nothing
// the tool says may rest on the cut ones.
TEST_P(ToolOnEngine, FortyObjectsGiveNoFalseNote) {
    std::vector<std::string> arguments = {GetParam(), "--timeout", testing::kHangGuardSeconds};
    // With b and t added below there are 42 objects, of which a cut answer names 23, so 19 are on
    // the board but missing from the listing.
    for (int i = 0; i < 40; ++i) arguments.push_back("/DigitalOut/new LED1");
    for (const char* line : {"/DigitalIn/new p5 b", "/Timer/new t", "/t/start", "/b/read", "/Base/objects", ""}) {
        arguments.push_back(line);
    }
    Ran ran = run_tool(arguments);
    EXPECT_EQ(ran.status, 0) << ran.err;
    // Only the two lines that ask for a listing, "/Base/objects" and the empty one, give a note.
    // The exact comparison is what proves that no line is wrongly said to name an unknown object
    // or class.
    EXPECT_EQ(ran.err,
              "kestrevane: note: the answer stops at 255 characters: it names the newest 23 objects on the board; "
              "older ones may not be listed\n"
              "kestrevane: note: the answer stops at 255 characters: it names the newest 23 objects on the board and "
              "none of the classes; older ones may not be listed\n");
}

// Test names may hold only letters, digits and underscores, so the two leading dashes are skipped:
// "--sim" becomes "sim".
INSTANTIATE_TEST_SUITE_P(Engines, ToolOnEngine, ::testing::Values("--sim", "--emu"),
                         [](const auto& info) { return std::string(info.param + 2); });

TEST(Tool, AScriptSkipsCommentsAndBlankLinesAndAnswersAsItGoes) {
    if (!present(testing::sim_path())) GTEST_SKIP() << "kestrevane-sim not built";
    // Must be a writable array, as mkstemp puts the chosen name in place of the X characters.
    char path[] = "/tmp/kv-scriptXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The descriptor served only to create the file under a unique name; the streams below open it
    // again by path.
    close(fd);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool reads it.
    std::ofstream(path) << "# light the first LED\n"
                           "/DigitalOut/new LED1 led   # named led\n"
                           "\n"
                           "  /led/write 1\n"
                           "/led/read\n"
                           "/led/wrte 0\n"
                           "/Base/objects\n";
    Ran ran = run_tool({"--sim", "--timeout", testing::kHangGuardSeconds, "run", path});
    EXPECT_EQ(ran.status, 0) << ran.err;
    // Five commands give five lines, two of them empty: the write and the misspelt method. The
    // comment and the blank line print nothing, yet they count in the ":6:" of the note below.
    EXPECT_EQ(ran.out, "led\n\n1\n\nled\n");
    EXPECT_THAT(ran.err, StartsWith(std::string("kestrevane: ") + path + ":6: note: led has no method \"wrte\""));

    // Opening the file again empties it first. "/DigitalOut/new" and the tab are 16 characters,
    // and with 260 more the line has 276. It stands second, so that a valid line before it would
    // show in the output if the script were sent piece by piece.
    std::ofstream(path) << "/led/read\n/DigitalOut/new\t" + std::string(260, 'x') + "\n";
    ran = run_tool({"--sim", "--timeout", testing::kHangGuardSeconds, "run", path});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "") << "nothing is sent from a script with a line that cannot be sent";
    EXPECT_THAT(ran.err, StartsWith(std::string("kestrevane: ") + path + ":2: the line has 276 characters"));
    unlink(path);
}

TEST(Tool, AStrictScriptEndsAtTheFirstNoteAndDotLinesAreTheTools) {
    if (!present(testing::sim_path())) GTEST_SKIP() << "kestrevane-sim not built";
    char path[] = "/tmp/kv-scriptXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(path) << "/DigitalOut/new LED1 led\n"
                           "/led/write 1\n"
                           ".wait 20\n"
                           ".level LED1\n"
                           "/led/write on\n"
                           "/led/read\n";
    struct Case {
        bool strict;
        int status;
        std::string out;
    } cases[] = {
        {false, 0, "led\n\n1\n\n0\n"},
        {true, 1, "led\n\n1\n\n"},  // the note's line is answered, then the run ends
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--sim", "--timeout", testing::kHangGuardSeconds, "run", path};
        if (c.strict) arguments.push_back("--strict");
        Ran ran = run_tool(arguments);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        EXPECT_EQ(ran.out, c.out);
        // The note is the same in both cases; --strict changes only where the run ends and its
        // status.
        EXPECT_EQ(ran.err, std::string("kestrevane: ") + path + ":5: note: \"on\" is no number: the board reads it as 0; "
                                                            "write takes a whole number\n");
    }
    // The malformed wait is found before the run starts, so the valid read ahead of it is not sent
    // either.
    std::ofstream(path) << "/led/read\n.wait 1s\n";
    Ran ran = run_tool({"--sim", "run", path});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "") << "nothing is sent from a script with a line that cannot be run";
    EXPECT_THAT(ran.err, StartsWith(std::string("kestrevane: ") + path + ":2: .wait wants a whole number of milliseconds"));
    unlink(path);
}

// Only --emu=IMAGE names an image: after a bare --emu a path is a line, and says so.
TEST(Tool, AnImagePathSentAsALineIsNoted) {
    if (!present(testing::sim_path())) GTEST_SKIP() << "kestrevane-sim not built";
    Ran ran = run_tool({"--sim", "--timeout", testing::kHangGuardSeconds, "/x.elf", "/Base"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    // The path is still sent and gets an empty answer, and the line after it is answered as usual.
    EXPECT_EQ(ran.out, "\nclear objects\n");
    EXPECT_THAT(ran.err, HasSubstr("kestrevane: note: \"/x.elf\" looks like a firmware image but is sent as a command line; "
                                   "an image is given as --emu=/x.elf\n"));
}

TEST(Tool, ALineThatWouldStopTheBoardIsHeldBackUnlessForced) {
    if (!present(testing::sim_path())) GTEST_SKIP() << "kestrevane-sim not built";
    // The text shared by both runs: held back, it is the error itself; forced, it follows "note: "
    // once its own prefix is cut off.
    const std::string why = "kestrevane: \"p5\" has no pwm signal, so the board would stop at this line and lose every "
                            "object; PwmOut takes p21 p22 p23 p24 p25 p26 LED1 LED2 LED3 LED4 there (docs/pins.md)";
    Ran held = run_tool({"--sim", "--timeout", testing::kHangGuardSeconds, "/Timer/new t", "/PwmOut/new p5 pw", "/t/read"});
    EXPECT_EQ(held.status, 1);
    // Holding a line back ends the run: the timer was made, but the read after the held line is
    // not answered either.
    EXPECT_EQ(held.out, "t\n");
    EXPECT_EQ(held.err, why + "; not sent (--force sends it)\n");
    Ran forced = run_tool({"--sim", "--force", "--timeout", testing::kHangGuardSeconds, "/PwmOut/new p5 pw"});
    EXPECT_EQ(forced.status, 1);
    EXPECT_THAT(forced.err, StartsWith("kestrevane: note: " + why.substr(std::strlen("kestrevane: ")) + "\n"));
    EXPECT_THAT(forced.err, HasSubstr("board stopped: pinmap not found for peripheral"));
}

// The empty line must list the classes with no object ahead of them, and "/Base/objects" must
// answer with an empty line. An object left behind by the tool's own connect would show in both.
TEST(Tool, TheConnectLeavesTheBoardAsItWas) {
    if (!present(testing::sim_path())) GTEST_SKIP() << "kestrevane-sim not built";
    Ran ran = run_tool({"--sim", "--timeout", testing::kHangGuardSeconds, "", "/Base/objects"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, std::string(kListing) + "\n\n");
}

}  // namespace
}  // namespace kestrevane
