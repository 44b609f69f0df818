/*
 * Keeps the last read's address and count, so that a repeat adds the instructions since then.
 */
#include "tools/emu/WaitMeter.h"

namespace emu {

void WaitMeter::peripheral_read(uint32_t address, uint64_t instructions) {
    if (streak_ && address == last_address_) {
        // Reads at counts 100, 108 and 115 add 8 and 7.
        waiting_ += instructions - last_instructions_;
    }
    streak_ = true;
    last_address_ = address;
    last_instructions_ = instructions;
}

void WaitMeter::peripheral_write() {
    streak_ = false;
}

}  // namespace emu
