// The host's one reading of the command grammar, against the table shared with the Python
// tests: what the console makes of the bytes sent, piece by piece.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tools/client/CommandWords.h"

namespace kestrevane {
namespace {

// The table's escapes: \n \r \t \\ and \*COUNT:C.
std::string unescaped(const std::string& field) {
    std::string text;
    for (std::size_t at = 0; at < field.size(); ++at) {
        if (field[at] != '\\') {
            text += field[at];
            continue;
        }
        const char escape = field.at(++at);
        if (escape == '*') {
            const std::size_t colon = field.find(':', at);
            text.append(std::stoul(field.substr(at + 1, colon - at - 1)), field.at(colon + 1));
            at = colon + 1;
        } else {
            text += escape == 'n' ? '\n' : escape == 'r' ? '\r' : escape == 't' ? '\t' : escape;
        }
    }
    return text;
}

// The commands the console reads from `sent`: at most 255 characters, up to and including a
// line feed, each.
std::vector<std::string> pieces(std::string sent) {
    constexpr std::size_t kPiece = 255;
    std::vector<std::string> commands;
    while (!sent.empty()) {
        const std::size_t line_feed = sent.find('\n');
        const std::size_t length = std::min(kPiece, line_feed == std::string::npos ? sent.size() : line_feed + 1);
        commands.push_back(sent.substr(0, length));
        sent.erase(0, length);
    }
    return commands;
}

std::vector<std::string> fields(const std::string& row) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t tab; (tab = row.find('\t', at)) != std::string::npos; at = tab + 1) out.push_back(row.substr(at, tab - at));
    out.push_back(row.substr(at));
    return out;
}

TEST(CommandWords, TheSharedTableOfCases) {
    std::ifstream table(KV_TEST_DATA "/command_grammar.tsv");
    ASSERT_TRUE(table) << "cannot read " KV_TEST_DATA "/command_grammar.tsv";
    int rows = 0;
    for (std::string row; std::getline(table, row);) {
        if (row.empty() || row[0] == '#') continue;
        const std::vector<std::string> f = fields(row);
        ASSERT_EQ(f.size(), 5u) << row;
        const std::vector<std::string> commands = pieces(unescaped(f[0]));
        const std::size_t piece = std::stoul(f[1]);
        ASSERT_LT(piece, commands.size()) << row;
        const CommandWords words = split_command(commands[piece]);
        EXPECT_EQ(words.name, unescaped(f[2])) << row;
        EXPECT_EQ(words.method, unescaped(f[3])) << row;
        EXPECT_EQ(words.arguments, unescaped(f[4])) << row;
        ++rows;
    }
    EXPECT_GT(rows, 30);
}

}  // namespace
}  // namespace kestrevane
