/*
 * Wraps a binding descriptor in a glibc FILE by translating between the cookie callbacks'
 * conventions and those of the stdio_* calls.
 */
#include "targets/host/libc/cookie_stream.h"

#include <cstdint>
#include <stdio.h>

#include "streams/stdio_binding.h"

namespace host {
namespace {

// The cookie is the descriptor number itself, not a pointer to anything, so there is nothing to
// allocate or free, and descriptor 0 is a null cookie.
int descriptor(void* cookie) { return static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)); }

ssize_t read_cookie(void* cookie, char* buffer, size_t size) {
    const int got = stdio_read(descriptor(cookie), buffer, static_cast<unsigned>(size));
    // A free descriptor gives a large negative count, for example 1024 - 0x7FFFFFFF, which is
    // reduced to the -1 that glibc expects.
    return got < 0 ? -1 : got;
}

// glibc takes 0 as the error of a write.
ssize_t write_cookie(void* cookie, const char* buffer, size_t size) {
    const int put = stdio_write(descriptor(cookie), buffer, static_cast<unsigned>(size));
    return put < 0 ? 0 : put;
}

int seek_cookie(void* cookie, off64_t* offset, int whence) {
    const long position = stdio_lseek(descriptor(cookie), static_cast<long>(*offset), whence);
    if (position == -1) {
        return -1;
    }
    *offset = position;
    return 0;
}

int close_cookie(void* cookie) { return stdio_close(descriptor(cookie)); }

const cookie_io_functions_t kDescriptorFunctions = {read_cookie, write_cookie, seek_cookie, close_cookie};

}  // namespace

std::FILE* open_cookie_stream(int fd, const char* mode) {
    return fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), mode, kDescriptorFunctions);
}

}  // namespace host
