#ifndef KESTREVANE_TARGETS_HOST_HOST_BOARD_H
#define KESTREVANE_TARGETS_HOST_HOST_BOARD_H

// The board the host's register seam talks to.

#include "sim/Board.h"

namespace host {

// The current board; a default one is made on first use, since the firmware's static
// constructors reach UART0 before main runs.
sim::Board& board();
// Puts `board` under the seam (tests give each case a fresh one); nullptr returns to the default.
void use_board(sim::Board* board);

}  // namespace host

#endif
