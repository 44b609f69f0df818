#ifndef KESTREVANE_TOOLS_EMU_THUMB_CODE_H
#define KESTREVANE_TOOLS_EMU_THUMB_CODE_H

// Counting Thumb-2 instructions in a stretch of code: a halfword whose top five bits are
// 11101, 11110 or 11111 starts a 32-bit instruction, every other one is a 16-bit instruction.

#include <cstddef>
#include <cstdint>

namespace emu {

// The size in bytes (2 or 4) of the instruction whose first halfword is `halfword`.
unsigned thumb_instruction_size(uint16_t halfword);
// The instructions in the first `size` bytes of `code` (little-endian halfwords).
uint32_t thumb_instruction_count(const uint8_t* code, std::size_t size);

}  // namespace emu

#endif
