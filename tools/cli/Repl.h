#ifndef KESTREVANE_TOOLS_CLI_REPL_H
#define KESTREVANE_TOOLS_CLI_REPL_H

#include <functional>

#include "tools/client/Client.h"

namespace kestrevane::cli {

// How the session reaches its board: `connect` starts it (a virtual board) or opens it (a
// port); a virtual board can be started afresh after a fatal stop.
struct ReplBoard {
    std::function<Client()> connect;
    bool is_virtual;
    bool force = false;  // send lines that would stop the board (--force)
};

// The interactive session: line editing, history (kept in ~/.kestrevane_history), Tab
// completion and notes on silent mistakes from the board's listings, `help` answered here.
// Ctrl-C drops the line being typed; twice on an empty line, or Ctrl-D, leaves (status 0).
// A fatal stop ends the session with status 1, unless the user takes a fresh virtual board.
int run_repl(const ReplBoard& board);

}  // namespace kestrevane::cli

#endif
