/*
 * Files each model under its described address, in the slot array for the APB range and in a list
 * otherwise, and tracks which described blocks still have none.
 */
#include "sim/BlockTable.h"

namespace sim {

using namespace lpc1768;

std::string BlockTable::add(Peripheral& model, Role role) {
    const lpc1768::Block& described = model.description();
    bool& modelled = modelled_[static_cast<std::size_t>(model.block_id())];
    if (modelled) return std::string("a second model of the block ") + described.name;
    modelled = true;
    const Block block{&model, described.base, described.size, described.pconp_bit, model.reach(), role};
    // Unsigned on purpose: a base below APB0_BASE wraps to a huge offset and so lands in the list.
    const uint32_t apb_offset = described.base - APB0_BASE;
    if (apb_offset < kApbSize) {
        apb_[apb_offset / APB_SLOT_SIZE] = block;  // the description gives each APB block one slot
    } else {
        others_.push_back(block);
    }
    return "";
}

std::string BlockTable::unmodelled() const {
    std::string names;
    for (std::size_t i = 0; i < BLOCK_COUNT; ++i) {
        if (!modelled_[i]) names += (names.empty() ? "" : ", ") + std::string(BLOCKS[i].name);
    }
    return names;
}

}  // namespace sim
