/*
 * Counts instructions by stepping from one first halfword to the next, reading no more than each
 * instruction's length from it.
 */
#include "tools/emu/thumb_code.h"

namespace emu {

unsigned thumb_instruction_size(uint16_t halfword) {
    const unsigned top_five_bits = halfword >> 11;
    return top_five_bits >= 0b11101 ? 4 : 2;
}

uint32_t thumb_instruction_count(const uint8_t* code, std::size_t size) {
    uint32_t count = 0;
    std::size_t offset = 0;
    // A trailing odd byte is ignored, while a 32-bit instruction cut off after its first halfword
    // still counts as one.
    while (offset + 2 <= size) {
        const uint16_t halfword = static_cast<uint16_t>(code[offset] | (code[offset + 1] << 8));
        offset += thumb_instruction_size(halfword);
        ++count;
    }
    return count;
}

}  // namespace emu
