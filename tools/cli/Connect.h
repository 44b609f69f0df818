#ifndef KESTREVANE_TOOLS_CLI_CONNECT_H
#define KESTREVANE_TOOLS_CLI_CONNECT_H

#include "tools/cli/Options.h"
#include "tools/client/Client.h"

namespace kestrevane::cli {

// The board the options name: a serial port (--port, $KESTREVANE_PORT, or the only
// /dev/ttyACM*), or a virtual board whose engine lies next to this tool's executable.
// UsageError for an image that is not a firmware file; ClientError when the board cannot
// be reached.
Client connect(const Options& options);

}  // namespace kestrevane::cli

#endif
