#ifndef KESTREVANE_TOOLS_CLI_CONNECT_H
#define KESTREVANE_TOOLS_CLI_CONNECT_H

#include <string>
#include <vector>

#include "tools/cli/Options.h"
#include "tools/client/Client.h"

namespace kestrevane::cli {

// How a virtual board is started: its engine, next to this tool's executable, and the
// arguments that follow it (the image for the emulator).
struct EngineCommand {
    std::string engine;
    std::vector<std::string> arguments;
};

// The engine for --sim or --emu. UsageError for an image that is not a firmware file.
EngineCommand engine_command(const Options& options);

// The serial device for a real board: --port, $KESTREVANE_PORT, or the only /dev/ttyACM*.
std::string port_device(const Options& options);

// The board the options name: a serial port, or a virtual board started as above.
// UsageError for an image that is not a firmware file; ClientError when the board cannot
// be reached.
Client connect(const Options& options);

}  // namespace kestrevane::cli

#endif
