#ifndef KESTREVANE_TOOLS_CLI_COMPLETER_H
#define KESTREVANE_TOOLS_CLI_COMPLETER_H

#include <string>
#include <vector>

#include "tools/cli/Listings.h"

namespace kestrevane::cli {

// What ends a word for completion: the board's argument separators.
inline constexpr const char* kWordBreaks = " ,?";
// A REPL line that starts with this is a request to the virtual board's probe.
inline constexpr char kProbePrefix = '.';

// Tab completion from the board's own listings: after "/" the objects and classes, after
// "/NAME/" the object's methods or the class's functions, and in the pin arguments of
// "/CLASS/new" (a bus's whole list) the board's pin words. After "." the probe's requests,
// and the pin words after those that take a pin.
class Completer {
public:
    explicit Completer(Listings& listings) : listings_(listings) {}

    // Whole words that complete the last word of `line` (the text from the line's start to the
    // cursor), each with the separator that follows it: "/led/" after a name, "/led/write "
    // after a method, "p21 " after a pin.
    std::vector<std::string> complete(const std::string& line);

private:
    std::vector<std::string> command_words(const std::string& word);
    std::vector<std::string> pin_words(const std::string& line);
    std::vector<std::string> probe_words(const std::string& line);

    Listings& listings_;
};

}  // namespace kestrevane::cli

#endif
