#ifndef KESTREVANE_TOOLS_EMU_ELF_SYMBOL_H
#define KESTREVANE_TOOLS_EMU_ELF_SYMBOL_H

// Looks a name up in a 32-bit little-endian ELF's symbol table, so the emulator can find the
// firmware's variables in emulated memory.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emu {

// The symbol's value (its address); none for a file that is no ELF, has no symbol table
// (stripped), does not hold the name, or whose tables do not fit in it.
std::optional<uint32_t> elf_symbol(const std::vector<uint8_t>& file, const std::string& name);

}  // namespace emu

#endif
