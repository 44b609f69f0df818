#ifndef KESTREVANE_TOOLS_CLI_OPTIONS_H
#define KESTREVANE_TOOLS_CLI_OPTIONS_H

#include <stdexcept>
#include <string>
#include <vector>

#include "tools/client/Client.h"

namespace kestrevane::cli {

// A command line the tool cannot make sense of; what() says why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Mode { lines, repl, script, view };
enum class BoardKind { port, sim, emu };

struct Options {
    Mode mode = Mode::lines;
    BoardKind board = BoardKind::port;
    std::string port;   // empty: $KESTREVANE_PORT, else the only /dev/ttyACM*
    std::string image;  // --emu's image; empty: the built one next to the tool
    ClientOptions client;
    std::vector<std::string> lines;  // Mode::lines
    std::string script;              // Mode::script
    bool strict = false;             // Mode::script: the first note ends the run
    bool force = false;              // send lines that would stop the board
    int http_port = 0;               // Mode::view; 0: a free one
    std::string answer;              // --help or --version: printed instead of any run
};

// kestrevane [--port DEV] [--baud N] [--timeout S] [--sim | --emu[=IMAGE]] [--http PORT]
//            (LINE... | repl | run FILE [--strict] | view)
Options parse_options(const std::vector<std::string>& arguments);

}  // namespace kestrevane::cli

#endif
