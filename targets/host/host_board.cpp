/*
 * Routes the register accesses and semihosting calls of firmware built for the host to one current
 * simulated board.
 */
#include "targets/host/host_board.h"

#include <atomic>

#include "targets/host/include/register_seam_backend.h"

namespace host {
namespace {

std::atomic<sim::Board*> chosen_board{nullptr};

// Never destroyed: the firmware's thread may still touch it while the process exits.
sim::Board& default_board() {
    static sim::Board* const instance = new sim::Board();
    return *instance;
}

}  // namespace

sim::Board& board() {
    // Loaded once, so a use_board call from another thread cannot change the pointer between the
    // test and the dereference.
    sim::Board* chosen = chosen_board.load();
    return chosen != nullptr ? *chosen : default_board();
}

// Stores only the pointer: the caller keeps ownership and must keep the board alive while it is
// current.
void use_board(sim::Board* board) { chosen_board.store(board); }

}  // namespace host

extern "C" uint32_t host_seam_read(uint32_t address, unsigned size) {
    return host::board().read(address, size);
}

extern "C" void host_seam_write(uint32_t address, uint32_t value, unsigned size) {
    host::board().write(address, value, size);
}

extern "C" uint32_t host_seam_semihost(uint32_t operation, uint32_t argument) {
    return host::board().semihost(operation, argument);
}
