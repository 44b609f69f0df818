/*
 * Walks the section headers of an ELF image to its symbol table and compares each entry's name
 * with the one asked for. Offsets and sizes taken from the file are checked against its length
 * before they are followed, and one that does not fit ends the search with no result.
 */
#include "tools/emu/elf_symbol.h"

#include <cstring>

#include "tools/image/firmware_file.h"
#include "tools/image/little_endian.h"

namespace emu {
namespace {

constexpr std::size_t kHeaderSize = 52;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kSymbolSize = 16;
constexpr uint32_t kSectionSymbolTable = 2;

struct Table {
    uint32_t offset;
    uint32_t size;
};

// Subtracts only after the offset is known to be within the file, so no sum can overflow.
bool fits(const std::vector<uint8_t>& file, uint64_t offset, uint64_t size) {
    return offset <= file.size() && size <= file.size() - offset;
}

// Section header `index`, when it lies within the file.
const uint8_t* section_header(const std::vector<uint8_t>& file, uint32_t index) {
    const uint32_t table = image::load_le32(&file[32]);
    const uint16_t entry_size = image::load_le16(&file[46]);
    const uint16_t count = image::load_le16(&file[48]);
    // Entries larger than the 40 bytes used here are accepted, and the file's own entry size is
    // the stride.
    if (index >= count || entry_size < kSectionHeaderSize ||
        !fits(file, table + uint64_t{index} * entry_size, kSectionHeaderSize)) {
        return nullptr;
    }
    return &file[table + std::size_t{index} * entry_size];
}

std::optional<Table> section_bytes(const std::vector<uint8_t>& file, const uint8_t* header) {
    const Table table{image::load_le32(header + 16), image::load_le32(header + 20)};
    if (!fits(file, table.offset, table.size)) return std::nullopt;
    return table;
}

// True when the string table holds `name` at `at`, ended by its NUL within the table.
bool name_at(const std::vector<uint8_t>& file, const Table& strings, uint32_t at, const std::string& name) {
    // The extra byte is the NUL: in a table of 10 bytes, a name of three letters fits at 6 but not
    // at 7.
    if (uint64_t{at} + name.size() + 1 > strings.size) return false;
    const uint8_t* text = &file[strings.offset + at];
    return std::memcmp(text, name.data(), name.size()) == 0 && text[name.size()] == 0;
}

}  // namespace

std::optional<uint32_t> elf_symbol(const std::vector<uint8_t>& file, const std::string& name) {
    // The size check comes first because the header's fields are read without further checks, here
    // and in section_header.
    if (!image::is_elf(file) || file.size() < kHeaderSize) return std::nullopt;
    const uint16_t count = image::load_le16(&file[48]);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* header = section_header(file, i);
        if (header == nullptr) return std::nullopt;
        if (image::load_le32(header + 4) != kSectionSymbolTable) continue;
        // The word at 24 of a symbol table's header is the index of the section with its names.
        const uint8_t* strings_header = section_header(file, image::load_le32(header + 24));
        const auto symbols = section_bytes(file, header);
        const auto strings = strings_header ? section_bytes(file, strings_header) : std::nullopt;
        if (!symbols || !strings) return std::nullopt;
        for (uint32_t at = 0; at + kSymbolSize <= symbols->size; at += kSymbolSize) {
            const uint8_t* symbol = &file[symbols->offset + at];
            // The first entry with the name wins. An entry's first word is the name's offset in
            // the string table, its second the value.
            if (name_at(file, *strings, image::load_le32(symbol), name)) return image::load_le32(symbol + 4);
        }
    }
    return std::nullopt;
}

}  // namespace emu
