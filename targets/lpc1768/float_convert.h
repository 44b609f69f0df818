#ifndef KESTREVANE_TARGETS_LPC1768_FLOAT_CONVERT_H
#define KESTREVANE_TARGETS_LPC1768_FLOAT_CONVERT_H

// Float to integer truncating toward zero, saturated at the type's range and 0 for NaN:
// a plain cast of an out-of-range float is undefined behaviour.

#include <cstdint>

namespace lpc1768 {

inline int32_t truncate_to_int32(float value) {
    if (!(value > -2147483648.0f)) {
        return value < 0.0f ? INT32_MIN : 0;
    }
    if (value >= 2147483648.0f) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

inline uint32_t truncate_to_uint32(float value) {
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 4294967296.0f) {
        return UINT32_MAX;
    }
    return static_cast<uint32_t>(value);
}

// Clamps to 0..1; NaN counts as 0.
inline float clamp_unit(float value) {
    if (!(value > 0.0f)) {
        return 0.0f;
    }
    return value > 1.0f ? 1.0f : value;
}

}  // namespace lpc1768

#endif
