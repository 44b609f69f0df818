/*
 * Appends names to the buffer while they fit whole, the NUL included.
 */
#include "rpc/listing.h"

#include <cstring>

#include "rpc/rpc.h"

namespace kestrevane {

void Listing::add(const char* name) {
    if (_full) {
        return;
    }
    const std::size_t separator = _length > 0 ? 1 : 0;
    const std::size_t length = std::strlen(name);
    if (_length + separator + length + 1 > kResultBufferSize) {
        _full = true;
        return;
    }
    if (separator != 0) {
        // The space overwrites the previous name's NUL; the copy below brings a new one.
        _result[_length++] = ' ';
    }
    std::memcpy(_result + _length, name, length + 1);
    _length += length;
}

}  // namespace kestrevane
