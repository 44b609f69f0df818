/*
 * Turns a result value into text, with one specialization for each type. A null result buffer
 * means the text is not wanted and nothing is written; otherwise the buffer must have room.
 */
#include <cstdio>
#include <cstring>

#include "rpc/codecs.h"
#include "rpc/float_digits.h"

namespace kestrevane {

template<>
void write_result<int>(int value, char* result) {
    if (result != nullptr) {
        std::sprintf(result, "%i", value);
    }
}

template<>
void write_result<float>(float value, char* result) {
    // The library's printf only for what has no digits: infinities and NaNs.
    if (result != nullptr && !write_float_g17(value, result)) {
        std::sprintf(result, "%.17g", static_cast<double>(value));
    }
}

template<>
void write_result<unsigned short>(unsigned short value, char* result) {
    if (result != nullptr) {
        std::sprintf(result, "%hu", value);
    }
}

template<>
void write_result<const char*>(const char* value, char* result) {
    if (result != nullptr) {
        // A null string is written as an empty one, since strcpy needs a real source.
        std::strcpy(result, value != nullptr ? value : "");
    }
}

}  // namespace kestrevane
