#ifndef KESTREVANE_TOOLS_FRONT_OPTIONS_H
#define KESTREVANE_TOOLS_FRONT_OPTIONS_H

// The engines' command line, read into plain values before anything is started.

#include <string>
#include <vector>

namespace front {

struct Options {
    bool help = false;
    bool pty = false;
    std::string probe_path;          // empty: no probe port
    bool virtual_clock = false;      // people at a terminal expect a Timer to follow the wall clock
    bool debugger_attached = true;
    bool show_lcd = false;           // also shown without asking when standard error is a terminal
    int gdb_port = -1;               // kestrevane-emu's gdb server on 127.0.0.1; -1: none, 0: a free port
    std::vector<std::string> positional;
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line was understood
};

// Options may stand before or after the positional arguments; "--" ends the options.
// `takes_positional` is false for an engine that takes none.
ParsedOptions parse_options(const std::vector<std::string>& arguments, bool takes_positional);

// `serves_gdb`: the engine takes --gdb (kestrevane-emu).
std::string usage(const std::string& program, const std::string& positional_help, bool serves_gdb = false);

}  // namespace front

#endif
