#include "tools/image/firmware_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "chip/core.h"
#include "tools/image/little_endian.h"
#include "tools/image/vector_table.h"

namespace image {
namespace {

// ELF32 layout: header fields, program and section header entries.
constexpr std::size_t kHeaderSize = 52;
constexpr uint8_t kClass32 = 1;
constexpr uint8_t kLittleEndian = 1;
constexpr uint16_t kMachineArm = 40;
constexpr uint32_t kSegmentLoad = 1;
constexpr std::size_t kProgramHeaderSize = 32;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr uint32_t kSectionNoBits = 8;
constexpr uint32_t kSectionWrite = 0x1;
constexpr uint32_t kSectionAlloc = 0x2;

bool fits(const std::vector<uint8_t>& file, uint64_t offset, uint64_t size) {
    return offset <= file.size() && size <= file.size() - offset;
}

// The header checks shared by both readers; empty when the file is an ELF we can read.
std::string elf_header_error(const std::vector<uint8_t>& file) {
    if (file.size() < kHeaderSize) {
        return "ELF header cut short";
    }
    if (file[4] != kClass32 || file[5] != kLittleEndian) {
        return "not a 32-bit little-endian ELF";
    }
    if (load_le16(&file[18]) != kMachineArm) {
        return "not an ARM ELF";
    }
    return {};
}

// Calls `visit(entry)` for each entry of the table at (offset, count, entry size), or says
// why the table does not fit in the file.
template <typename Visit>
std::string visit_table(const std::vector<uint8_t>& file, uint32_t offset, uint16_t count,
                        uint16_t entry_size, std::size_t needed_size, Visit visit) {
    if (count == 0) {
        return {};
    }
    if (entry_size < needed_size || !fits(file, offset, uint64_t{count} * entry_size)) {
        return "ELF header table cut short";
    }
    for (uint16_t i = 0; i < count; ++i) {
        std::string error = visit(&file[offset + std::size_t{i} * entry_size]);
        if (!error.empty()) {
            return error;
        }
    }
    return {};
}

}  // namespace

std::string read_image(const std::string& path, std::vector<uint8_t>& bytes) {
    struct stat status{};
    if (stat(path.c_str(), &status) != 0) {
        return std::strerror(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return "is a directory";
    }
    if (!S_ISREG(status.st_mode)) {
        return "not a regular file";
    }
    // A stream reading a file it cannot read would throw or stop short; the error is the OS's.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::strerror(errno);
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return "cannot read";
    }
    std::string error;
    const std::optional<std::size_t> table = vector_table_offset(bytes, error);
    if (!table) {
        return "not a firmware image: " + error;
    }
    const uint32_t stack = load_le32(&bytes[*table]);
    const uint32_t reset = load_le32(&bytes[*table + 4]);
    const bool stack_in_ram =
        stack > lpc1768::LOCAL_SRAM_BASE && stack <= lpc1768::LOCAL_SRAM_BASE + lpc1768::LOCAL_SRAM_SIZE;
    const bool reset_in_flash = (reset & 1) != 0 && reset < lpc1768::FLASH_BASE + lpc1768::FLASH_SIZE;
    if (!stack_in_ram || !reset_in_flash) {
        return "not a firmware image: no LPC1768 vector table at address 0";
    }
    return {};
}

bool is_elf(const std::vector<uint8_t>& file) {
    return file.size() >= 4 && file[0] == 0x7F && file[1] == 'E' && file[2] == 'L' && file[3] == 'F';
}

Regions loadable_regions(const std::vector<uint8_t>& file) {
    Regions result;
    if (!is_elf(file)) {
        if (file.empty()) {
            result.error = "empty image";
        } else {
            result.regions.push_back({0, 0, file.size()});
        }
        return result;
    }
    result.error = elf_header_error(file);
    if (!result.error.empty()) {
        return result;
    }
    result.error = visit_table(file, load_le32(&file[28]), load_le16(&file[44]), load_le16(&file[42]),
                               kProgramHeaderSize, [&](const uint8_t* entry) -> std::string {
        const uint32_t offset = load_le32(entry + 4);
        const uint32_t size = load_le32(entry + 16);
        if (load_le32(entry) != kSegmentLoad || size == 0) {
            return {};
        }
        if (!fits(file, offset, size)) {
            return "ELF segment outside the file";
        }
        // The physical address is where the bytes are stored (initial data sits in flash).
        result.regions.push_back({load_le32(entry + 12), offset, size});
        return {};
    });
    if (result.error.empty() && result.regions.empty()) {
        result.error = "ELF without loadable bytes";
    }
    if (!result.error.empty()) {
        result.regions.clear();
    }
    return result;
}

MemoryUse memory_use(const std::vector<uint8_t>& file) {
    MemoryUse use;
    if (!is_elf(file)) {
        use.error = "not an ELF file";
        return use;
    }
    use.error = elf_header_error(file);
    if (!use.error.empty()) {
        return use;
    }
    use.error = visit_table(file, load_le32(&file[32]), load_le16(&file[48]), load_le16(&file[46]),
                            kSectionHeaderSize, [&](const uint8_t* entry) -> std::string {
        const uint32_t flags = load_le32(entry + 8);
        const uint32_t size = load_le32(entry + 20);
        if ((flags & kSectionAlloc) == 0) {
            return {};
        }
        const bool zero_filled = load_le32(entry + 4) == kSectionNoBits;
        if (flags & kSectionWrite) {
            use.ram += size;
        }
        if (!zero_filled) {
            use.flash += size;
        }
        return {};
    });
    return use;
}

}  // namespace image
