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

// `bytes` as a terminal may show them: every control character (C0, DEL, C1, whether as a
// raw byte or in UTF-8) and every byte that is not well-formed UTF-8 written as an escape
// (\r, \n, \t, else \xNN per byte), so that nothing a device sends can move the cursor,
// clear the screen, retitle the window or change colours. Everything else is kept.
std::string terminal_safe(std::string_view bytes);

// A listing's names: separated by single blanks, none when the listing is empty.
std::vector<std::string> split_listing(std::string_view listing);

}  // namespace kestrevane

#endif
