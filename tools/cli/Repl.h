#ifndef KESTREVANE_TOOLS_CLI_REPL_H
#define KESTREVANE_TOOLS_CLI_REPL_H

#include "tools/client/Client.h"

namespace kestrevane::cli {

// The interactive session: line editing, history (kept in ~/.kestrevane_history) and tab
// completion from the board's listings. Ends at end of input (status 0) or when the board
// goes away (status 1); a command without an answer is reported and the session goes on.
int run_repl(Client& client);

}  // namespace kestrevane::cli

#endif
