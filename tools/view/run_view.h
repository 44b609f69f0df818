#ifndef KESTREVANE_TOOLS_VIEW_RUN_VIEW_H
#define KESTREVANE_TOOLS_VIEW_RUN_VIEW_H

#include "tools/view/BoardSession.h"

namespace kestrevane::view {

// `kestrevane view`: starts (or opens) the board, serves its page on 127.0.0.1:`http_port`
// (0: a free port), prints the page's address and serves until interrupted (SIGINT, SIGTERM
// or SIGHUP). Returns the process's exit status; ClientError when the board cannot be had.
int run_view(const BoardTarget& target, int http_port);

}  // namespace kestrevane::view

#endif
