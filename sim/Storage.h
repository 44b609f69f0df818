#ifndef KESTREVANE_SIM_STORAGE_H
#define KESTREVANE_SIM_STORAGE_H

// Registers that only hold what was written (their effect, if any, is read by other parts).

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>

namespace sim {

class Storage {
public:
    // Each register with its reset value.
    Storage(std::initializer_list<std::pair<const uint32_t, uint32_t>> registers = {}) : registers_(registers) {}
    // Registers first, first + stride, ... up to last, all with the same reset value.
    void add_range(uint32_t first, uint32_t last, uint32_t stride, uint32_t reset) {
        for (uint32_t offset = first; offset <= last; offset += stride) registers_[offset] = reset;
    }

    bool read(uint32_t offset, uint32_t& value) const {
        auto found = registers_.find(offset);
        if (found == registers_.end()) return false;
        value = found->second;
        return true;
    }
    bool write(uint32_t offset, uint32_t value, uint32_t lanes) {
        auto found = registers_.find(offset);
        if (found == registers_.end()) return false;
        found->second = (found->second & ~lanes) | (value & lanes);
        return true;
    }
    uint32_t get(uint32_t offset) const { return registers_.at(offset); }
    void set(uint32_t offset, uint32_t value) { registers_.at(offset) = value; }

private:
    std::map<uint32_t, uint32_t> registers_;
};

}  // namespace sim

#endif
