#include "tools/image/elf_file.h"

#include <gelf.h>
#include <libelf.h>

#include <memory>

namespace image {
namespace {

struct ElfClose {
    void operator()(Elf* elf) const { elf_end(elf); }
};
using ElfHandle = std::unique_ptr<Elf, ElfClose>;

std::string libelf_error() {
    const char* why = elf_errmsg(-1);
    return why != nullptr ? why : "unreadable ELF";
}

std::string header_error(Elf* elf) {
    GElf_Ehdr header;
    if (gelf_getehdr(elf, &header) == nullptr) return "ELF header cut short";
    if (header.e_ident[EI_CLASS] != ELFCLASS32 || header.e_ident[EI_DATA] != ELFDATA2LSB) {
        return "not a 32-bit little-endian ELF";
    }
    if (header.e_machine != EM_ARM) return "not an ARM ELF";
    return {};
}

std::string read_segments(Elf* elf, std::size_t file_size, std::vector<Region>& segments) {
    std::size_t count = 0;
    if (elf_getphdrnum(elf, &count) != 0) return libelf_error();
    for (std::size_t i = 0; i < count; ++i) {
        GElf_Phdr segment;
        if (gelf_getphdr(elf, static_cast<int>(i), &segment) == nullptr) return libelf_error();
        if (segment.p_type != PT_LOAD || segment.p_filesz == 0) continue;
        if (segment.p_offset > file_size || segment.p_filesz > file_size - segment.p_offset) {
            return "ELF segment outside the file";
        }
        // The physical address is where the bytes are stored (initial data sits in flash).
        segments.push_back({static_cast<uint32_t>(segment.p_paddr), static_cast<std::size_t>(segment.p_offset),
                            static_cast<std::size_t>(segment.p_filesz)});
    }
    return segments.empty() ? "ELF without loadable bytes" : "";
}

void read_symbols(Elf* elf, Elf_Scn* table, const GElf_Shdr& header, std::vector<ElfSymbol>& symbols) {
    Elf_Data* data = elf_getdata(table, nullptr);
    if (data == nullptr || header.sh_entsize == 0) return;
    const std::size_t count = header.sh_size / header.sh_entsize;
    for (std::size_t i = 0; i < count; ++i) {
        GElf_Sym symbol;
        if (gelf_getsym(data, static_cast<int>(i), &symbol) == nullptr) return;
        const char* name = elf_strptr(elf, header.sh_link, symbol.st_name);
        if (name == nullptr) return;  // a string table cut short: the names cannot be trusted
        symbols.push_back({name, static_cast<uint32_t>(symbol.st_value), static_cast<uint32_t>(symbol.st_size),
                           GELF_ST_TYPE(symbol.st_info) == STT_FUNC});
    }
}

// The sections: the memory they take (as the linker lays them out) and the symbol table.
std::string read_sections(Elf* elf, ElfContents& contents) {
    std::size_t count = 0;
    if (elf_getshdrnum(elf, &count) != 0) return libelf_error();
    // From index 0: a file whose first section is no null section still counts it.
    for (std::size_t i = 0; i < count; ++i) {
        Elf_Scn* section = elf_getscn(elf, i);
        GElf_Shdr header;
        if (section == nullptr || gelf_getshdr(section, &header) == nullptr) return libelf_error();
        if (header.sh_type == SHT_SYMTAB) read_symbols(elf, section, header, contents.symbols);
        if ((header.sh_flags & SHF_ALLOC) == 0) continue;
        if (header.sh_flags & SHF_WRITE) contents.memory.ram += static_cast<uint32_t>(header.sh_size);
        if (header.sh_type != SHT_NOBITS) contents.memory.flash += static_cast<uint32_t>(header.sh_size);
    }
    return {};
}

std::string read_all(const std::vector<uint8_t>& file, ElfContents& contents) {
    if (elf_version(EV_CURRENT) == EV_NONE || !is_elf(file)) return "not an ELF file";
    // libelf only reads an image it was given with ELF_C_READ; it takes a mutable pointer all the same.
    ElfHandle elf(elf_memory(const_cast<char*>(reinterpret_cast<const char*>(file.data())), file.size()));
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF) return "not an ELF file";
    std::string error = header_error(elf.get());
    if (error.empty()) error = read_segments(elf.get(), file.size(), contents.segments);
    if (error.empty()) error = read_sections(elf.get(), contents);
    return error;
}

}  // namespace

ElfContents read_elf(const std::vector<uint8_t>& file) {
    ElfContents contents;
    contents.error = read_all(file, contents);
    if (!contents.error.empty()) {
        contents.segments.clear();
        contents.symbols.clear();
    }
    contents.memory.error = contents.error;
    return contents;
}

std::optional<uint32_t> symbol_value(const std::vector<ElfSymbol>& symbols, const std::string& name) {
    for (const ElfSymbol& symbol : symbols) {
        if (symbol.name == name) return symbol.value;
    }
    return std::nullopt;
}

}  // namespace image
