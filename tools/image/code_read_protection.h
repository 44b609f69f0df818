#ifndef KESTREVANE_TOOLS_IMAGE_CODE_READ_PROTECTION_H
#define KESTREVANE_TOOLS_IMAGE_CODE_READ_PROTECTION_H

// The boot ROM reads the flash word at 0x2FC as Code Read Protection. Four values lock the
// chip, one of them for good; the linker script reserves the word as 0xFFFFFFFF (none).

#include <cstdint>
#include <string>
#include <vector>

namespace image {

constexpr uint32_t kCrpWordAddress = 0x2FC;

// The word at 0x2FC as `file` (ELF or .bin) leaves it: bytes the file does not set read as
// erased flash, 0xFF.
uint32_t crp_word(const std::vector<uint8_t>& file);

// What that word would do to the chip, e.g. "CRP3: ...", or empty when it locks nothing.
std::string crp_lock(uint32_t word);

// Why the image tool refuses `file`: its word at 0x2FC would lock the chip. Empty when it
// would not.
std::string crp_refusal(const std::vector<uint8_t>& file);

}  // namespace image

#endif
