#include "tools/cli/Script.h"

namespace kestrevane::cli {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string without_comment(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted && c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '#' && (i == 0 || is_blank(line[i - 1]))) {
            return line.substr(0, i);
        }
    }
    return line;
}

std::string trimmed(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && is_blank(text[first])) ++first;
    while (last > first && is_blank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

}  // namespace

std::vector<ScriptLine> read_script(std::istream& input) {
    std::vector<ScriptLine> commands;
    std::string line;
    for (int number = 1; std::getline(input, line); ++number) {
        std::string command = trimmed(without_comment(line));
        if (!command.empty()) commands.push_back({number, command});
    }
    return commands;
}

}  // namespace kestrevane::cli
