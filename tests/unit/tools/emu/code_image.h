#ifndef KESTREVANE_TESTS_UNIT_TOOLS_EMU_CODE_IMAGE_H
#define KESTREVANE_TESTS_UNIT_TOOLS_EMU_CODE_IMAGE_H

#include <cstdint>
#include <vector>

#include "tools/image/little_endian.h"
#include "tools/image/vector_table.h"

namespace kestrevane::testing {

// Hand-assembled Thumb programs placed right after the first eight vector words (address
// 0x20); literal words are written as two halfwords, low half first.
inline std::vector<uint8_t> image_with_code(const std::vector<uint16_t>& code) {
    std::vector<uint8_t> file(32 + 2 * code.size());
    image::store_le32(&file[0], 0x10008000);  // initial stack pointer: top of the local RAM
    image::store_le32(&file[4], 0x21);        // reset vector: the code, in Thumb state
    image::store_le32(&file[28], image::vector_checksum(file.data()));
    for (std::size_t i = 0; i < code.size(); ++i) {
        file[32 + 2 * i] = static_cast<uint8_t>(code[i]);
        file[33 + 2 * i] = static_cast<uint8_t>(code[i] >> 8);
    }
    return file;
}

}  // namespace kestrevane::testing

#endif
