/*
 * Feeds short texts to read_script through a string stream and checks the ScriptLine entries that
 * come back. The tables cover which text is dropped and how a line is sorted into a command, a
 * wait or a probe. A separate test holds the numbering of the entries to that of the source lines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "tools/cli/Script.h"

namespace kestrevane::cli {
namespace {

// A # opens a comment only at the start of a line or after a blank, and outside quotes:
// "/led/write#1" stays whole, and an escaped quote does not end the string that holds a #.
TEST(Script, CommentsAndBlanksAreDroppedButNotInsideQuotesOrLiterals) {
    struct Case {
        const char* line;
        const char* command;  // null: skipped
    } cases[] = {
        {"/led/write 1", "/led/write 1"},
        {"# a comment", nullptr},
        {"   # an indented comment", nullptr},
        {"", nullptr},
        {" \t\r", nullptr},
        {"/led/write 1  # on", "/led/write 1"},
        {"  /led/read\r", "/led/read"},
        {"/ser/puts \"a #1\" # says a #1", "/ser/puts \"a #1\""},
        {"/ser/puts \"say \\\"#\\\"\"", "/ser/puts \"say \\\"#\\\"\""},
        {"/ser/putc '#'", "/ser/putc '#'"},
        {"/led/write#1", "/led/write#1"},
    };
    for (const auto& c : cases) {
        std::istringstream input(c.line);
        std::vector<ScriptLine> commands = read_script(input);
        if (c.command == nullptr) {
            EXPECT_TRUE(commands.empty()) << c.line;
        } else {
            // Stops the test before commands[0] is read from an empty list.
            ASSERT_EQ(commands.size(), 1u) << c.line;
            EXPECT_EQ(commands[0].text, c.command);
        }
    }
}

TEST(Script, CommandsKeepTheirLineNumbers) {
    std::istringstream input("# setup\n/Timer/new t\n\n/t/start\n");
    std::vector<ScriptLine> commands = read_script(input);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].number, 2);
    EXPECT_EQ(commands[1].number, 4);
}

TEST(Script, LinesStartingWithADotAreTheTools) {
    using Kind = ScriptLine::Kind;
    struct Case {
        const char* line;
        Kind kind;
        // A probe line loses its dot, while a wait keeps its text as written. The whole first word
        // decides, so ".waiting" is a probe.
        std::string text;
        // -1 marks a wait whose argument is missing, signed, fractional, followed by a unit or too
        // large; 0 is both a valid wait and the value for the other kinds.
        int wait_ms;
    } cases[] = {
        {".wait 500", Kind::wait, ".wait 500", 500},
        {".wait 0  # at once", Kind::wait, ".wait 0", 0},
        {".wait\t20", Kind::wait, ".wait\t20", 20},
        {".wait", Kind::wait, ".wait", -1},
        {".wait 1.5", Kind::wait, ".wait 1.5", -1},
        {".wait 1s", Kind::wait, ".wait 1s", -1},
        {".wait -1", Kind::wait, ".wait -1", -1},
        {".wait 99999999999", Kind::wait, ".wait 99999999999", -1},
        {".level LED1", Kind::probe, "level LED1", 0},
        {".waiting", Kind::probe, "waiting", 0},
        {"/led/write 1", Kind::command, "/led/write 1", 0},
    };
    for (const auto& c : cases) {
        std::istringstream input(c.line);
        std::vector<ScriptLine> lines = read_script(input);
        ASSERT_EQ(lines.size(), 1u) << c.line;
        EXPECT_EQ(lines[0].kind, c.kind) << c.line;
        EXPECT_EQ(lines[0].text, c.text) << c.line;
        EXPECT_EQ(lines[0].wait_ms, c.wait_ms) << c.line;
    }
}

}  // namespace
}  // namespace kestrevane::cli
