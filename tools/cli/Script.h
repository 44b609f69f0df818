#ifndef KESTREVANE_TOOLS_CLI_SCRIPT_H
#define KESTREVANE_TOOLS_CLI_SCRIPT_H

#include <istream>
#include <string>
#include <vector>

namespace kestrevane::cli {

struct ScriptLine {
    int number;        // in the file, from 1
    std::string text;  // the command to send
};

// The commands of a script: one per line. A '#' at the start of a line or after a blank, and
// not inside a double-quoted string, starts a comment; blanks around a command are dropped,
// and lines left empty are skipped (an empty command would only ask for the full listing).
std::vector<ScriptLine> read_script(std::istream& input);

}  // namespace kestrevane::cli

#endif
