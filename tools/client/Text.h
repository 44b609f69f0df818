#ifndef KESTREVANE_TOOLS_CLIENT_TEXT_H
#define KESTREVANE_TOOLS_CLIENT_TEXT_H

// How the client reads the board's answers.

#include <string>
#include <string_view>
#include <vector>

namespace kestrevane {

// Printable ASCII, tab, carriage return, or well-formed UTF-8 (a quoted object name may hold
// any of these). Anything else in an answer is line noise: mostly a baud-rate mismatch.
bool is_text(std::string_view bytes);

// A listing's names: separated by single blanks, none when the listing is empty.
std::vector<std::string> split_listing(std::string_view listing);

}  // namespace kestrevane

#endif
