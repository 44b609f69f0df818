#ifndef KESTREVANE_FUZZ_HARNESS_SEAM_GUARD_H
#define KESTREVANE_FUZZ_HARNESS_SEAM_GUARD_H

// Watches every register access of the firmware while a command runs (the executable links
// with -Wl,--wrap for the host seam's three calls) and jumps back to the harness when the
// board has halted or the firmware polls a UART that will never receive a byte.

#include <csetjmp>

namespace harness {

enum Escape {
    kEscapeHalted = 1,
    kEscapeBlocked = 2,
};

// From here until guard_leave, accesses are watched; an escape longjmps to `escape` with
// one of the Escape values. The jump passes over firmware frames only.
void guard_enter(std::jmp_buf* escape);
void guard_leave();

}  // namespace harness

#endif
