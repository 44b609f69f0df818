#ifndef KESTREVANE_TOOLS_IMAGE_ELF_FILE_H
#define KESTREVANE_TOOLS_IMAGE_ELF_FILE_H

// The one reader of firmware ELF files (libelf): what the image tool, the emulator and the
// bench need of one, read in a single pass over its headers and its symbol table.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/image/firmware_file.h"

namespace image {

struct ElfSymbol {
    std::string name;
    uint32_t value = 0;  // its address (with the Thumb bit for a function)
    uint32_t size = 0;
    bool function = false;
};

struct ElfContents {
    std::vector<Region> segments;  // the loadable bytes at their physical (load) address
    MemoryUse memory;              // the static memory the sections take
    std::vector<ElfSymbol> symbols;  // empty for a stripped file
    std::string error;             // empty when the file is a 32-bit little-endian ARM ELF that could be read
};

ElfContents read_elf(const std::vector<uint8_t>& file);

// The value of the symbol named exactly `name`, or none.
std::optional<uint32_t> symbol_value(const std::vector<ElfSymbol>& symbols, const std::string& name);

}  // namespace image

#endif
