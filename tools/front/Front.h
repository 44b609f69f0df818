#ifndef KESTREVANE_TOOLS_FRONT_H
#define KESTREVANE_TOOLS_FRONT_H

// The common face of the two engines (kestrevane-sim and kestrevane-emu): the command-line
// options, the console on standard input/output or a pseudo-terminal, the probe port, the
// display shown on standard error, and how the process ends when the board halts.

#include <string>
#include <vector>

#include "sim/Board.h"
#include "tools/front/Options.h"

namespace front {

struct Engine {
    CommandLine command_line;
    // The board to drive. The native engine's board exists before main (the firmware's static
    // constructors use it); the emulator makes a fresh one.
    sim::Board& (*board)();
    // Reads what the engine needs from its positional arguments (the emulator's image) before
    // anything starts: an error line refuses the command line with status 2. May be null.
    std::string (*prepare)(const std::vector<std::string>& positional);
    // Runs the firmware on the calling thread until the board halts (may never return: the
    // front ends the process from the board's halt). A non-zero return is an engine failure.
    int (*run)(sim::Board& board, const Options& options);
};

// Parses the options (Options.h), configures the board, starts the console feed and the probe
// port, then calls engine.run. The process exits with the board's halt status once the
// console output has been flushed. Usage errors end it with status 2 and one line.
int main(int argc, char** argv, const Engine& engine);

}  // namespace front

#endif
