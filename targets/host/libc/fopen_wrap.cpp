// fopen of a firmware built for the host: the firmware's names go to the retarget functions,
// as newlib's fopen takes them there on the chip. Linked with -Wl,--wrap=fopen.

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "rpc/Base.h"
#include "streams/stdio.h"
#include "streams/stdio_binding.h"
#include "targets/host/libc/cookie_stream.h"
#include "targets/host/libc/open_flags.h"

extern "C" std::FILE* __real_fopen(const char* name, const char* mode);

namespace {

// The standard names, a stream's address, and paths whose first component is a live object.
// Every other path is the host's own file: the test runner's captures, coverage data.
bool firmware_name(const char* name) {
    using namespace kestrevane;
    if (name[0] == ':') {
        return true;
    }
    if (name[0] != '/') {
        return false;
    }
    for (const char* standard : {__stdin_name, __stdout_name, __stderr_name}) {
        if (std::strcmp(name, standard) == 0) {
            return true;
        }
    }
    const char* object_name = name + 1;
    return Base::lookup(object_name, std::strcspn(object_name, "/")) != nullptr;
}

}  // namespace

extern "C" std::FILE* __wrap_fopen(const char* name, const char* mode) {
    if (!firmware_name(name)) {
        return __real_fopen(name, mode);
    }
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
