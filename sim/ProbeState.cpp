#include "sim/BoardModel.h"

namespace sim {

// Every word `state` answers, the first that holds wins (docs/probe.md, "state"):
//   halted STATUS   the board has stopped: the firmware's exit status, or a fault's
//   debug halt      the core stopped in Debug state (a BKPT with C_DEBUGEN left set)
//   blinking        the fatal stop without a debugger: LEDs blink, no command is read again
//   waiting uart N  the firmware polls UART N's empty receiver: it waits for input
//   running         anything else: the firmware is at work
std::string state_text(const Board::Model& board) {
    if (board.halted) return "halted " + std::to_string(board.halt_status);
    if (board.core.debug_halted()) return "debug halt";
    if (board.blinking) return "blinking";
    if (board.waiting_on != nullptr && board.waiting_on->receive_empty()) {
        return "waiting uart " + std::to_string(board.waiting_on->index());
    }
    return "running";
}

}  // namespace sim
