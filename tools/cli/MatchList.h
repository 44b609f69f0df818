#ifndef KESTREVANE_TOOLS_CLI_MATCHLIST_H
#define KESTREVANE_TOOLS_CLI_MATCHLIST_H

#include <string>
#include <vector>

namespace kestrevane::cli {

// The longest start every word shares.
std::string common_start(const std::vector<std::string>& words);

// Completion matches as Tab lists them: in the order given (the board's: p5 before p10), read
// left to right and then down, in columns as wide as the widest word (without the blank a match
// ends in) and two more, as many as fit in `width` characters. Each row ends in "\n".
std::string match_list(const std::vector<std::string>& words, int width);

}  // namespace kestrevane::cli

#endif
