#include "tools/image/code_read_protection.h"

#include <cstdio>

#include "tools/image/firmware_file.h"

namespace image {
namespace {

constexpr uint8_t kErasedFlash = 0xFF;

struct CrpLevel {
    uint32_t word;
    const char* effect;
};

constexpr CrpLevel kLocks[] = {
    {0x4E697370, "NO_ISP: the boot ROM no longer enters ISP from its pin"},
    {0x12345678, "CRP1: no debug access, ISP may only rewrite parts of the flash"},
    {0x87654321, "CRP2: no debug access, ISP may only erase the whole flash"},
    {0x43218765, "CRP3: no debug access and no ISP entry, so the chip can never be reprogrammed from outside"},
};

}  // namespace

uint32_t crp_word(const std::vector<uint8_t>& file) {
    uint8_t bytes[4] = {kErasedFlash, kErasedFlash, kErasedFlash, kErasedFlash};
    for (const Region& region : loadable_regions(file).regions) {
        for (uint32_t i = 0; i < 4; ++i) {
            const uint32_t address = kCrpWordAddress + i;
            if (address >= region.address && address - region.address < region.size) {
                bytes[i] = file[region.file_offset + (address - region.address)];
            }
        }
    }
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

std::string crp_lock(uint32_t word) {
    for (const CrpLevel& level : kLocks) {
        if (level.word == word) {
            return level.effect;
        }
    }
    return {};
}

std::string crp_refusal(const std::vector<uint8_t>& file) {
    const uint32_t word = crp_word(file);
    const std::string lock = crp_lock(word);
    if (lock.empty()) {
        return {};
    }
    char value[16];
    std::snprintf(value, sizeof value, "0x%08X", static_cast<unsigned>(word));
    return std::string("the Code Read Protection word at 0x2FC is ") + value + ", which would lock the chip (" +
           lock + "); refusing the image: the linker script must leave 0xFFFFFFFF there";
}

}  // namespace image
