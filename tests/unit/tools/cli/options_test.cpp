/*
 * Checks how the command line becomes an Options value, or a UsageError if it makes no sense.
 * parse_options takes the words without the program name and touches no board, so the cases need
 * neither a device nor a built simulator. The result carries the kind of board, the mode, the
 * lines to send and, for help and version, a ready answer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tools/cli/Options.h"

namespace kestrevane::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The timeout takes fractions of a second, while the baud rate must be a whole number. What is
// left after the options and their values is a line.
TEST(Options, TheBoardAndItsSettings) {
    Options options = parse_options({"--port", "/dev/ttyACM1", "--baud", "9600", "--timeout", "0.5", "/led/read"});
    EXPECT_EQ(options.board, BoardKind::port);
    EXPECT_EQ(options.port, "/dev/ttyACM1");
    EXPECT_EQ(options.client.baud, 9600);
    EXPECT_DOUBLE_EQ(options.client.timeout.count(), 0.5);
    EXPECT_THAT(options.lines, ElementsAre("/led/read"));
}

// The last case puts the option after the line: options are recognised on both sides of the lines.
TEST(Options, TheEmulatorTakesAnImageOnlyAfterAnEqualsSign) {
    struct Case {
        std::vector<std::string> arguments;
        std::string image;
        std::vector<std::string> lines;
    } cases[] = {
        {{"--emu", "/led/read"}, "", {"/led/read"}},
        // No guessing from the word's look: a word after --emu is a line.
        {{"--emu", "/tmp/fw.elf", "/led/read"}, "", {"/tmp/fw.elf", "/led/read"}},
        {{"--emu=/tmp/fw.elf", "/led/read"}, "/tmp/fw.elf", {"/led/read"}},
        {{"/led/read", "--emu=/tmp/fw"}, "/tmp/fw", {"/led/read"}},
    };
    for (const Case& c : cases) {
        Options options = parse_options(c.arguments);
        EXPECT_EQ(options.board, BoardKind::emu);
        EXPECT_EQ(options.image, c.image);
        EXPECT_EQ(options.lines, c.lines);
    }
}

// The mode word is found after options as well as before them, and "run" takes the word behind it
// as its script.
TEST(Options, ModesFromTheFirstWord) {
    EXPECT_EQ(parse_options({"--sim", "repl"}).mode, Mode::repl);
    Options script = parse_options({"run", "setup.kv", "--sim"});
    EXPECT_EQ(script.mode, Mode::script);
    EXPECT_EQ(script.script, "setup.kv");
    EXPECT_EQ(script.board, BoardKind::sim);
    // After "--" a word that looks like an option is a line. The empty word is kept too, since the
    // empty line is a real question to the board.
    EXPECT_THAT(parse_options({"--", "--odd", ""}).lines, ElementsAre("--odd", ""));
    EXPECT_THAT(parse_options({"", "/Base/objects"}).lines, ElementsAre("", "/Base/objects"));
}

TEST(Options, HelpAndVersionAreAnswersNotRuns) {
    for (const char* spelling : {"--help", "-h"}) {
        // The line "/x" and the board option do not get in the way: the help text is still given.
        Options options = parse_options({"--sim", spelling, "/x"});
        EXPECT_THAT(options.answer, HasSubstr("--emu[=IMAGE]")) << spelling;
        EXPECT_THAT(options.answer, HasSubstr("repl")) << spelling;
    }
    EXPECT_THAT(parse_options({"--version"}).answer, HasSubstr("kestrevane "));
}

TEST(Options, TheBoardPage) {
    Options page = parse_options({"--emu", "--http", "8080", "view"});
    EXPECT_EQ(page.mode, Mode::view);
    EXPECT_EQ(page.board, BoardKind::emu);
    EXPECT_EQ(page.http_port, 8080);
    EXPECT_EQ(parse_options({"--sim", "view"}).http_port, 0);  // a free port
    // Refused are a port number without the page, 0, 65536 as one above the highest port, digits
    // followed by a letter, a missing number, and a line given to the page. Zero stands for a free
    // port when the option is absent, but cannot be asked for.
    for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
             {"--http", "8080", "/x"}, {"--http", "0", "view"}, {"--http", "65536", "view"},
             {"--http", "80a", "view"}, {"--http"}, {"view", "/x"}}) {
        EXPECT_THROW(parse_options(arguments), UsageError) << ::testing::PrintToString(arguments);
    }
}

// The message must name the option or word at fault, so the user can find it in a long command.
TEST(Options, Misuse) {
    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{}, "nothing to send"},
        {{"--port"}, "--port"},
        {{"--baud", "fast", "/x"}, "--baud: wants a whole number above 0, not \"fast\""},
        {{"--baud", "96.5", "/x"}, "--baud"},
        {{"--timeout", "-1", "/x"}, "--timeout: wants a number above 0, not \"-1\""},
        {{"--what", "/x"}, "--what"},
        {{"-p", "/dev/pts/3", "/x"}, "-p"},
        {{"repl", "/x"}, "repl takes no LINE"},
        {{"run"}, "FILE"},
        {{"run", "a", "b"}, "run takes no LINE"},
        {{"--emu", "--port", "/dev/x", "/x"}, "--port"},
        {{"--sim", "--emu", "/x"}, "--sim excludes --emu"},
    };
    for (const Case& c : cases) {
        try {
            parse_options(c.arguments);
            // Reached only if no exception came, so a case wrongly accepted cannot pass unnoticed.
            ADD_FAILURE() << ::testing::PrintToString(c.arguments) << " was taken";
        } catch (const UsageError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.says)) << ::testing::PrintToString(c.arguments);
            // Whatever the mistake, the message also points to the help.
            EXPECT_THAT(error.what(), HasSubstr("kestrevane --help")) << ::testing::PrintToString(c.arguments);
        }
    }
}

}  // namespace
}  // namespace kestrevane::cli
