#ifndef KESTREVANE_TOOLS_IMAGE_LITTLE_ENDIAN_H
#define KESTREVANE_TOOLS_IMAGE_LITTLE_ENDIAN_H

// The chip's byte order, whatever the host's.

#include <cstdint>

namespace image {

inline uint16_t load_le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t load_le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void store_le32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace image

#endif
