/*
 * Turns script text into numbered, classified lines. The comment is cut before the blanks are
 * trimmed, because cutting it can leave blanks at the end. A malformed wait does not throw here:
 * it is carried as -1 for the caller to report.
 */
#include "tools/cli/Script.h"

#include <cstring>

namespace kestrevane::cli {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string without_comment(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // Skips the character after a backslash, so \" does not close the string.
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

constexpr const char* kWait = ".wait";
constexpr int kLongestWaitMs = 24 * 60 * 60 * 1000;

ScriptLine classified(int number, const std::string& command) {
    if (command[0] != '.') return {number, command};
    // The word must end here: ".waiting" is a probe request, "waiting".
    const bool wait = command.compare(0, std::strlen(kWait), kWait) == 0 &&
                      (command.size() == std::strlen(kWait) || is_blank(command[std::strlen(kWait)]));
    if (!wait) return {number, command.substr(1), ScriptLine::Kind::probe};
    const std::string ms = trimmed(command.substr(std::strlen(kWait)));
    // Nine digits at most fit an int, so stoi cannot overflow; 86400001 passes here and becomes -1
    // below, one over the limit.
    const bool digits = !ms.empty() && ms.size() <= 9 && ms.find_first_not_of("0123456789") == std::string::npos;
    const int value = digits ? std::stoi(ms) : -1;
    return {number, command, ScriptLine::Kind::wait, value <= kLongestWaitMs ? value : -1};
}

}  // namespace

std::vector<ScriptLine> read_script(std::istream& input) {
    std::vector<ScriptLine> commands;
    std::string line;
    // Counts skipped lines too, so numbers match the file.
    for (int number = 1; std::getline(input, line); ++number) {
        std::string command = trimmed(without_comment(line));
        if (!command.empty()) commands.push_back(classified(number, command));
    }
    return commands;
}

}  // namespace kestrevane::cli
