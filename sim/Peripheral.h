#ifndef KESTREVANE_SIM_PERIPHERAL_H
#define KESTREVANE_SIM_PERIPHERAL_H

// One register block of the chip as the board model holds it.

#include <cstdint>

#include "chip/blocks.h"

namespace sim {

class WireTrace;

// What an access to a block may change beyond its own registers, as the block's model declares
// it. The board follows up on these after each access, and on nothing else.
enum Reach : uint8_t {
    kReachesNothing = 0,
    kReadWatchesTime = 1u << 0,     // a read may be a busy wait on the clock (a timer's counter)
    kReadPollsReceiver = 1u << 1,   // a read may poll a receiver for input that has not come
    kWriteMovesGpioPins = 1u << 2,  // a write may change which pins GPIO drives, or their levels
    kWriteMovesPins = 1u << 3,      // a write may change a level the chip puts on a pin
    kWriteRoutesPins = 1u << 4,     // a write may change which signal a pin carries
    kWriteShapesWave = 1u << 5,     // a write may change a wave the block puts out by itself
};
constexpr Reach operator|(Reach a, Reach b) { return static_cast<Reach>(static_cast<unsigned>(a) | b); }

class Peripheral {
public:
    // `block`: which block of the board description (chip/board.h) this model is; its base,
    // size and power bit come from there.
    explicit Peripheral(lpc1768::BlockId block, Reach reach = kReachesNothing) : block_(block), reach_(reach) {}
    virtual ~Peripheral() = default;
    // Whole-register access at a word-aligned offset; false when no register is there.
    virtual bool read(uint32_t offset, uint32_t& value) = 0;
    // `lanes` has 0xFF in each byte the access covers; `value` is already in place.
    // Blocks that do not take sub-word accesses see only lanes that start at byte 0.
    virtual bool write(uint32_t offset, uint32_t value, uint32_t lanes) = 0;
    // True for blocks whose registers may be reached byte by byte (GPIO, pin connect).
    virtual bool byte_lanes() const { return false; }

    lpc1768::BlockId block_id() const { return block_; }
    const lpc1768::Block& description() const { return lpc1768::block(block_); }
    Reach reach() const { return reach_; }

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
    const lpc1768::BlockId block_;
    const Reach reach_;
    const char* violation_ = nullptr;
};

}  // namespace sim

#endif
