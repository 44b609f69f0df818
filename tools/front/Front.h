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
    std::string name;             // program name for usage and error lines
    std::string positional_help;  // e.g. "IMAGE" for the emulator; empty when none is taken
    // The board to drive. The native engine's board exists before main (the firmware's static
    // constructors use it); the emulator makes a fresh one.
    sim::Board& (*board)();
    // Runs the firmware on the calling thread until the board halts (may never return: the
    // front ends the process from the board's halt). `positional` are the non-option arguments.
    // A non-zero return is an engine failure (for example an image that cannot be loaded).
    int (*run)(sim::Board& board, const Options& options);
    bool serves_gdb = false;  // takes --gdb PORT
};

// Parses the options (--pty, --probe PATH, --clock real|virtual, --no-debugger, --help),
// configures the board, starts the console feed and the probe port, then calls engine.run.
// The process exits with the board's halt status once the console output has been flushed.
int main(int argc, char** argv, const Engine& engine);

}  // namespace front

#endif
