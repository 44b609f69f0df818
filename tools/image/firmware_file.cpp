#include "tools/image/firmware_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <utility>

#include "chip/core.h"
#include "tools/image/elf_file.h"
#include "tools/image/little_endian.h"
#include "tools/image/vector_table.h"

namespace image {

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
    // At once, not a character at a time: the ELF with its debug sections is over a megabyte,
    // and every engine start reads it.
    bytes.resize(static_cast<std::size_t>(status.st_size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad() || in.gcount() != static_cast<std::streamsize>(bytes.size())) {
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
    ElfContents elf = read_elf(file);
    result.regions = std::move(elf.segments);
    result.error = std::move(elf.error);
    return result;
}

MemoryUse memory_use(const std::vector<uint8_t>& file) { return read_elf(file).memory; }

}  // namespace image
