#ifndef KESTREVANE_TOOLS_CLI_SCRIPT_H
#define KESTREVANE_TOOLS_CLI_SCRIPT_H

#include <istream>
#include <string>
#include <vector>

namespace kestrevane::cli {

struct ScriptLine {
    enum class Kind {
        command,  // a line for the board
        probe,    // ".REQUEST": a request to the virtual board's probe, as in the REPL
        wait,     // ".wait MS": a pause of MS milliseconds
    };

    int number;        // in the file, from 1
    std::string text;  // the command to send, or the probe request without its '.'
    Kind kind = Kind::command;
    int wait_ms = 0;   // Kind::wait; -1 when MS is no whole number of milliseconds
};

// The commands of a script: one per line. A '#' at the start of a line or after a blank, and
// not inside a double-quoted string, starts a comment; blanks around a command are dropped,
// and lines left empty are skipped (an empty command would only ask for the full listing).
// A line that starts with '.' is the tool's: ".wait MS", or a probe request.
std::vector<ScriptLine> read_script(std::istream& input);

}  // namespace kestrevane::cli

#endif
