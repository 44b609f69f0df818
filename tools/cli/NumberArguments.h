#ifndef KESTREVANE_TOOLS_CLI_NUMBERARGUMENTS_H
#define KESTREVANE_TOOLS_CLI_NUMBERARGUMENTS_H

#include <string>
#include <vector>

namespace kestrevane::cli {

// What a method's numeric argument means, for the note on a word the board reads otherwise.
enum class NumberKind {
    whole,      // an INT: "1", "0x10", a character in single quotes
    u16,        // an unsigned 16-bit INT
    fraction,   // a FLOAT from 0 to 1: a duty cycle or an output level
    seconds,    // a FLOAT in seconds
    character,  // an INT that is a character's code: "65" or 'A'
};

// The numeric arguments of METHOD, in order, on an object that lists `methods`; none for a
// method whose arguments are no numbers or that this tool does not know. The object's other
// methods tell a PwmOut's or an AnalogOut's "write" (a fraction) from the others' (whole).
std::vector<NumberKind> number_arguments(const std::vector<std::string>& methods, const std::string& method);

// A note on the first argument in `arguments` (the text after the method) that the board's
// own codecs read as something other than what was typed: a word that is no number (read as
// 0), a number followed by more ("30%", "1ms", "1.5" for a whole number: the rest is
// ignored), or a fraction above 1. "" when each reads as typed.
std::string number_note(const std::string& method, const std::string& arguments, const std::vector<NumberKind>& kinds);

}  // namespace kestrevane::cli

#endif
