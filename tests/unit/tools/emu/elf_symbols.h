#ifndef KESTREVANE_TESTS_UNIT_TOOLS_EMU_ELF_SYMBOLS_H
#define KESTREVANE_TESTS_UNIT_TOOLS_EMU_ELF_SYMBOLS_H

// Gives an ELF made by build a symbol table: the string table and the symbols go
// after its bytes, then three section headers (none, .symtab linked to .strtab, .strtab).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/tools/image/elf_builder.h"

namespace kestrevane::testing {

using Symbols = std::vector<std::pair<std::string, uint32_t>>;

inline std::vector<uint8_t> with_symbols(std::vector<uint8_t> elf, const Symbols& symbols) {
    std::vector<uint8_t> strings(1, 0);
    std::vector<uint8_t> table(16, 0);  // symbol 0 is the null symbol
    for (const auto& [name, value] : symbols) {
        std::vector<uint8_t> entry(16, 0);
        image::store_le32(&entry[0], static_cast<uint32_t>(strings.size()));
        image::store_le32(&entry[4], value);
        table.insert(table.end(), entry.begin(), entry.end());
        strings.insert(strings.end(), name.begin(), name.end());
        strings.push_back(0);
    }
    const uint32_t table_at = static_cast<uint32_t>(elf.size());
    elf.insert(elf.end(), table.begin(), table.end());
    const uint32_t strings_at = static_cast<uint32_t>(elf.size());
    elf.insert(elf.end(), strings.begin(), strings.end());
    const uint32_t headers_at = static_cast<uint32_t>(elf.size());
    elf.resize(elf.size() + 3 * 40, 0);
    uint8_t* symtab = &elf[headers_at + 40];
    image::store_le32(symtab + 4, 2);  // symbol table
    image::store_le32(symtab + 16, table_at);
    image::store_le32(symtab + 20, static_cast<uint32_t>(table.size()));
    image::store_le32(symtab + 24, 2);  // its names: section 2
    image::store_le32(symtab + 36, 16);
    uint8_t* strtab = &elf[headers_at + 80];
    image::store_le32(strtab + 4, 3);  // string table
    image::store_le32(strtab + 16, strings_at);
    image::store_le32(strtab + 20, static_cast<uint32_t>(strings.size()));
    image::store_le32(&elf[32], headers_at);
    put16(elf, 46, 40);
    put16(elf, 48, 3);
    return elf;
}

}  // namespace kestrevane::testing

#endif
