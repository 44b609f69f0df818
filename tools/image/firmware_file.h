#ifndef KESTREVANE_TOOLS_IMAGE_FIRMWARE_FILE_H
#define KESTREVANE_TOOLS_IMAGE_FIRMWARE_FILE_H

// What a firmware file puts where: an ELF's loadable segments at their load addresses, or a
// raw .bin (what a user copies onto the board) at address 0. Read by the image tool of the
// chip build and by the emulator, so both see the same bytes at the same addresses.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace image {

// `size` bytes of the file from `file_offset` belong at `address`.
struct Region {
    uint32_t address;
    std::size_t file_offset;
    std::size_t size;
};

struct Regions {
    std::vector<Region> regions;
    std::string error;  // empty when the file could be read
};

// Bytes of static memory the program takes, counted as the linker lays out sections.
struct MemoryUse {
    uint32_t flash = 0;  // code, constants and the initial values of data
    uint32_t ram = 0;    // initialised and zero-initialised data
    std::string error;
};

// The whole firmware file at `path`: an empty string, or one line that says why it is not
// one ("is a directory", "No such file or directory", "not a firmware image: ..."). A file
// counts as firmware when it holds a vector table at address 0 whose stack pointer lies in
// the local RAM and whose reset vector is Thumb code in the flash, so a text file or some
// other program's ELF is refused before anything runs it.
std::string read_image(const std::string& path, std::vector<uint8_t>& bytes);

bool is_elf(const std::vector<uint8_t>& file);
// ELF (32-bit little-endian ARM) or raw binary.
Regions loadable_regions(const std::vector<uint8_t>& file);
// ELF only.
MemoryUse memory_use(const std::vector<uint8_t>& file);

}  // namespace image

#endif
