#ifndef KESTREVANE_TOOLS_FRONT_OPTIONS_H
#define KESTREVANE_TOOLS_FRONT_OPTIONS_H

// The engines' command line, read into plain values before anything is started.

#include <string>
#include <vector>

namespace front {

struct Options {
    bool pty = false;
    std::string pty_link;            // with --pty PATH: a link at PATH to the pseudo-terminal
    std::string probe_path;          // empty: no probe port
    bool virtual_clock = false;      // people at a terminal expect a Timer to follow the wall clock
    bool debugger_attached = true;
    bool display = true;             // the display module on p28/p27, with its pull-ups
    bool flow_control = false;       // the console's far end waits for room in the receive FIFO
    bool show_lcd = false;           // also shown without asking when standard error is a terminal
    bool show_pins = false;          // likewise
    std::string trace_path;          // --trace FILE.vcd: the pins on the wire from reset to the end
    std::string trace_pins;          // --trace-pins LIST; empty: the pins that leave their reset state
    int gdb_port = -1;               // kestrevane-emu's gdb server on 127.0.0.1; -1: none, 0: a free port
    std::vector<std::string> positional;
};

// What one engine adds to the shared command line.
struct CommandLine {
    std::string program;          // for the usage and error lines
    std::string positional_help;  // e.g. "IMAGE"; empty for an engine that takes none
    std::string positional_text;  // its line in the help
    bool serves_gdb = false;      // takes --gdb PORT (kestrevane-emu)
};

struct ParsedOptions {
    Options options;
    std::string error;   // one line; empty when the command line was understood
    std::string answer;  // the text of --help or --version, to print and end with status 0
};

// Options may stand before or after the positional arguments; "--" ends the options.
ParsedOptions parse_options(const std::vector<std::string>& arguments, const CommandLine& line);

}  // namespace front

#endif
