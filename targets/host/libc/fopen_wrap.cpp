// fopen of a firmware built for the host: the name goes to the retarget functions, as newlib's
// fopen takes it there on the chip. Linked with -Wl,--wrap=fopen.

#include <cstdio>

#include "streams/stdio_binding.h"
#include "targets/host/libc/cookie_stream.h"
#include "targets/host/libc/open_flags.h"

extern "C" std::FILE* __wrap_fopen(const char* name, const char* mode) {
    const int flags = host::open_flags_from_mode(mode);
    if (flags < 0) {
        return nullptr;
    }
    const int fd = stdio_open(name, flags);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = host::open_cookie_stream(fd, mode);
    if (file == nullptr) {
        stdio_close(fd);
    }
    return file;
}
