#ifndef KESTREVANE_SIM_STORAGE_H
#define KESTREVANE_SIM_STORAGE_H

// Registers that only hold what was written (their effect, if any, is read by other parts).
// Offsets are word-aligned, as every register of the chip is; a flat slot per word up to the
// highest register, so an access costs an index instead of a search.

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace sim {

class Storage {
public:
    // Each register with its reset value.
    Storage(std::initializer_list<std::pair<const uint32_t, uint32_t>> registers = {}) {
        for (const auto& [offset, reset] : registers) add(offset, reset);
    }
    // Registers first, first + stride, ... up to last, all with the same reset value.
    void add_range(uint32_t first, uint32_t last, uint32_t stride, uint32_t reset) {
        for (uint32_t offset = first; offset <= last; offset += stride) add(offset, reset);
    }

    bool read(uint32_t offset, uint32_t& value) const {
        if (!holds(offset)) return false;
        value = slots_[offset / kWord].value;
        return true;
    }
    bool write(uint32_t offset, uint32_t value, uint32_t lanes) {
        if (!holds(offset)) return false;
        uint32_t& held = slots_[offset / kWord].value;
        held = (held & ~lanes) | (value & lanes);
        return true;
    }
    // The model's own read of a register it holds; any other is a fault of the model.
    uint32_t get(uint32_t offset) const {
        if (!holds(offset)) throw std::out_of_range("no such register in the model");
        return slots_[offset / kWord].value;
    }

private:
    struct Slot {
        uint32_t value = 0;
        bool held = false;
    };
    static constexpr uint32_t kWord = 4;

    void add(uint32_t offset, uint32_t reset) {
        if (offset % kWord != 0) throw std::invalid_argument("register offset not word-aligned");
        if (offset / kWord >= slots_.size()) slots_.resize(offset / kWord + 1);
        slots_[offset / kWord] = {reset, true};
    }
    bool holds(uint32_t offset) const {
        return offset % kWord == 0 && offset / kWord < slots_.size() && slots_[offset / kWord].held;
    }

    std::vector<Slot> slots_;
};

}  // namespace sim

#endif
