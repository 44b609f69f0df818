#ifndef KESTREVANE_TOOLS_EMU_WAIT_METER_H
#define KESTREVANE_TOOLS_EMU_WAIT_METER_H

// Tells apart the instructions spent waiting on a peripheral: a busy wait reads the same
// register again and again with no other peripheral access in between (a status flag, the
// ticker's counter), so the instructions between two such reads are waiting; the first read
// of a streak still belongs to the work around it.

#include <cstdint>

namespace emu {

class WaitMeter {
public:
    // `instructions`: the instruction count at the access.
    void peripheral_read(uint32_t address, uint64_t instructions);
    void peripheral_write();
    uint64_t waiting() const { return waiting_; }

private:
    bool streak_ = false;
    uint32_t last_address_ = 0;
    uint64_t last_instructions_ = 0;
    uint64_t waiting_ = 0;
};

}  // namespace emu

#endif
