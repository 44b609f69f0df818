#ifndef KESTREVANE_TOOLS_CLI_NOTES_H
#define KESTREVANE_TOOLS_CLI_NOTES_H

#include <string>

#include "tools/cli/Listings.h"

namespace kestrevane::cli {

// What the board leaves silent, explained from its own listings: a line that does not start
// with '/', a name that is no object or class, a method the object or class does not have, a
// pin word of "new" that the board reads as NC, a number it reads otherwise than typed
// ("30%", "1ms", "on"). The board still gets the line and its answer stands; the note only
// says why the answer is empty (or a listing, or an object on no pin, or a value not meant).
class Notes {
public:
    explicit Notes(Listings& listings) : listings_(listings) {}

    // One line about `line`, asked before it is sent (the listings describe the board it will
    // meet), or "" when nothing looks amiss.
    std::string on(const std::string& line);
    // Why `line` would stop the board ("new" on a pin that lacks the class's signal), or "".
    std::string stopping(const std::string& line);

    // One line about the answer to `line`, asked after it came: a listing that the board cut
    // at the 255 characters of an answer.
    std::string on_answer(const std::string& line);

private:
    std::string on_name(const std::string& name);

    Listings& listings_;
};

}  // namespace kestrevane::cli

#endif
