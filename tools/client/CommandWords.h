#ifndef KESTREVANE_TOOLS_CLIENT_COMMANDWORDS_H
#define KESTREVANE_TOOLS_CLIENT_COMMANDWORDS_H

#include <string>
#include <string_view>

namespace kestrevane {

// A command line split as the firmware splits it, with the pattern "/%[^/ \n\r]/%[^,? \n\r]%n":
// the line starts with '/'; the name runs to the first '/', blank, CR or LF; the method, after
// a '/' right behind the name, runs to the first ',', '?', blank, CR or LF ('/' does not end
// it); the arguments are the rest of the line from the character that ended the method. A NUL
// ends the text, as it ends the firmware's C string.
struct CommandWords {
    std::string name;       // empty: the line asks for the full listing
    std::string method;     // empty: the line asks for the listing of NAME
    std::string arguments;  // empty unless both name and method were read

    bool asks_full_listing() const { return name.empty(); }
};

CommandWords split_command(std::string_view line);

}  // namespace kestrevane

#endif
