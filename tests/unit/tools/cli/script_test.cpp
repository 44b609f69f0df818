#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "tools/cli/Script.h"

namespace kestrevane::cli {
namespace {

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

}  // namespace
}  // namespace kestrevane::cli
