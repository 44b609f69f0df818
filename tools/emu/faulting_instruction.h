#ifndef KESTREVANE_TOOLS_EMU_FAULTING_INSTRUCTION_H
#define KESTREVANE_TOOLS_EMU_FAULTING_INSTRUCTION_H

// Which instruction of a translated block made a data access that failed. When an access
// fails, Unicorn 2.0.1 leaves the PC at the start of the block it was running, but the other
// registers as they were just before the failing instruction (they are stored before every
// access). So each instruction from the block's start is run once more on its own, with those
// registers, on a scratch CPU whose memory only notes what it is asked for: the first that
// asks for `address` the same way is the one. Nothing of the board is touched.

#include <unicorn/unicorn.h>

#include <cstdint>

namespace emu {

// The failing instruction's address; `block_start` when none of the block's first instructions
// makes that access.
uint32_t faulting_instruction(uc_engine* uc, uint32_t block_start, uint32_t address, bool write);

}  // namespace emu

#endif
