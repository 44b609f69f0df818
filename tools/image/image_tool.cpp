// kv-image: the chip build's last steps on the linked image.
//   kv-image patch FILE   writes the vector checksum (word 7) into FILE (ELF or .bin)
//   kv-image check FILE   fails unless FILE's vector table carries a valid checksum
// Both refuse an image whose Code Read Protection word (0x2FC) would lock the chip.
//   kv-image size ELF     prints the flash and static RAM the program takes

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "chip/core.h"
#include "tools/image/code_read_protection.h"
#include "tools/image/firmware_file.h"
#include "tools/image/little_endian.h"
#include "tools/image/vector_table.h"

namespace {

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int fail(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "kv-image: %s: %s\n", path.c_str(), why.c_str());
    return 1;
}

// The vector table of an image that would not lock the chip, or none once the refusal is told.
// Flashed, such an image would lock the chip: it is refused before it exists.
std::optional<std::size_t> table_of_safe_image(const std::string& path, const std::vector<uint8_t>& file) {
    const std::string refusal = image::crp_refusal(file);
    if (!refusal.empty()) {
        fail(path, refusal);
        return std::nullopt;
    }
    std::string error;
    const auto offset = image::vector_table_offset(file, error);
    if (!offset) {
        fail(path, error);
    }
    return offset;
}

int patch(const std::string& path, std::vector<uint8_t>& file) {
    const auto offset = table_of_safe_image(path, file);
    if (!offset) {
        return 1;
    }
    uint8_t* table = &file[*offset];
    image::store_le32(table + 4 * lpc1768::VECTOR_CHECKSUM_WORD, image::vector_checksum(table));
    return write_file(path, file) ? 0 : fail(path, "cannot write");
}

int check(const std::string& path, const std::vector<uint8_t>& file) {
    const auto offset = table_of_safe_image(path, file);
    if (!offset) {
        return 1;
    }
    if (!image::vector_table_valid(&file[*offset])) {
        return fail(path, "vector words 0-7 do not sum to zero: the boot ROM would not start it");
    }
    std::printf("%s: vector checksum valid, code read protection off: the boot ROM starts it\n", path.c_str());
    return 0;
}

int size(const std::string& path, const std::vector<uint8_t>& file) {
    const image::MemoryUse use = image::memory_use(file);
    if (!use.error.empty()) {
        return fail(path, use.error);
    }
    std::printf("%s: flash %u of %u bytes, static RAM %u of %u bytes\n", path.c_str(), use.flash,
                lpc1768::FLASH_SIZE, use.ram, lpc1768::LOCAL_SRAM_SIZE);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kv-image patch|check|size FILE\n");
        return 2;
    }
    const std::string command = argv[1];
    const std::string path = argv[2];
    std::vector<uint8_t> file;
    const std::string unreadable = image::read_image(path, file);
    if (!unreadable.empty()) {
        fail(path, unreadable);
        return 2;
    }
    if (command == "patch") {
        return patch(path, file);
    }
    if (command == "check") {
        return check(path, file);
    }
    if (command == "size") {
        return size(path, file);
    }
    std::fprintf(stderr, "kv-image: unknown command '%s'\n", command.c_str());
    return 2;
}
