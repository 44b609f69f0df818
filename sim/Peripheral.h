#ifndef KESTREVANE_SIM_PERIPHERAL_H
#define KESTREVANE_SIM_PERIPHERAL_H

// One register block of the chip as the board model holds it.

#include <cstdint>

namespace sim {

class WireTrace;

class Peripheral {
public:
    virtual ~Peripheral() = default;
    // Whole-register access at a word-aligned offset; false when no register is there.
    virtual bool read(uint32_t offset, uint32_t& value) = 0;
    // `lanes` has 0xFF in each byte the access covers; `value` is already in place.
    // Blocks that do not take sub-word accesses see only lanes that start at byte 0.
    virtual bool write(uint32_t offset, uint32_t value, uint32_t lanes) = 0;
    // True for blocks whose registers may be reached byte by byte (GPIO, pin connect).
    virtual bool byte_lanes() const { return false; }

    // The rule of the chip that the last access broke, or null; taking it clears it. The board
    // halts on it as on an access to no register: the model is as strict as the chip.
    const char* take_violation() {
        const char* rule = violation_;
        violation_ = nullptr;
        return rule;
    }

    // Where the block reports what it puts on its pins, while a trace records them; null
    // otherwise, so that a block without a trace pays one branch.
    void trace_wires(WireTrace* trace) { wire_ = trace; }

protected:
    WireTrace* wire_ = nullptr;

    void violate(const char* rule) {
        if (violation_ == nullptr) violation_ = rule;
    }

private:
    const char* violation_ = nullptr;
};

}  // namespace sim

#endif
