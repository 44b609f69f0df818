/*
 * Finds the start that words share and lays words out in padded columns, as plain functions that
 * keep no state between calls.
 */
#include "tools/cli/MatchList.h"

#include <algorithm>

namespace kestrevane::cli {
namespace {

constexpr std::size_t kColumnGap = 2;

std::string shown(const std::string& word) {
    return !word.empty() && word.back() == ' ' ? word.substr(0, word.size() - 1) : word;
}

}  // namespace

std::string common_start(const std::vector<std::string>& words) {
    if (words.empty()) return "";
    std::string start = words.front();
    // With p5 and p10 the start shrinks from "p5" to "p"; it never grows back.
    for (const std::string& word : words) {
        std::size_t same = 0;
        while (same < start.size() && same < word.size() && start[same] == word[same]) ++same;
        start.resize(same);
    }
    return start;
}

std::string match_list(const std::vector<std::string>& words, int width) {
    std::size_t widest = 0;
    for (const std::string& word : words) widest = std::max(widest, shown(word).size());
    const std::size_t column = widest + kColumnGap;
    // At a width of 12, p5 and p10 give a column of 3 + 2 = 5 and so two columns; a width of zero
    // or less still gives one.
    const std::size_t columns = std::max<std::size_t>(1, static_cast<std::size_t>(std::max(width, 0)) / column);
    std::string list;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string word = shown(words[i]);
        list += word;
        const bool row_ends = (i + 1) % columns == 0 || i + 1 == words.size();
        list += row_ends ? std::string("\n") : std::string(column - word.size(), ' ');
    }
    return list;
}

}  // namespace kestrevane::cli
