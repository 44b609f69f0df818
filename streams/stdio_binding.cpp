#include "streams/stdio_binding.h"

#include "streams/stdio.h"

using namespace kestrevane;

namespace {

bool standard_descriptors_open;

// Nothing opens them at start-up: only the first use does, once per run.
void open_standard_descriptors() {
    _sys_open(__stdin_name, kOpenReadOnly);
    _sys_open(__stdout_name, kOpenWrite);
    _sys_open(__stderr_name, kOpenWrite);
    standard_descriptors_open = true;
}

// Checked before every read and write, so kept to a test the compiler puts in place.
inline void open_standard_descriptors_once(int fd) {
    if (fd < kFirstTableDescriptor && !standard_descriptors_open) {
        open_standard_descriptors();
    }
}

int open_mode(int flags) {
    int mode = kOpenReadOnly;
    if (flags & STDIO_O_RDWR) {
        mode |= kOpenUpdate;
    }
    if (flags & STDIO_O_TRUNC) {
        mode |= kOpenWrite;
    }
    if (flags & STDIO_O_APPEND) {
        mode |= kOpenAppend;
    }
    return mode;
}

}  // namespace

extern "C" int stdio_open(const char* name, int flags) { return _sys_open(name, open_mode(flags)); }

extern "C" int stdio_close(int fd) { return _sys_close(fd); }

extern "C" int stdio_read(int fd, void* buffer, unsigned length) {
    open_standard_descriptors_once(fd);
    const int not_read = _sys_read(fd, static_cast<unsigned char*>(buffer), length, 0);
    // Bit 31 cleared: a -1 for a free descriptor becomes a large count, so the result is negative.
    return static_cast<int>(length) - (not_read & 0x7FFFFFFF);
}

extern "C" int stdio_write(int fd, const void* buffer, unsigned length) {
    open_standard_descriptors_once(fd);
    const int not_written = _sys_write(fd, static_cast<const unsigned char*>(buffer), length, 0);
    return not_written < 0 ? not_written : static_cast<int>(length) - not_written;
}

extern "C" long stdio_lseek(int fd, long offset, int whence) {
    if (fd < kFirstTableDescriptor) {
        return 0;
    }
    FileHandle* handle = bound_filehandle(fd);
    return handle != nullptr ? handle->lseek(offset, whence) : -1;
}

extern "C" int stdio_isatty(int fd) { return fd < kFirstTableDescriptor ? 1 : _sys_istty(fd); }

extern "C" int stdio_fstat_mode(int /*fd*/) { return STDIO_S_IFCHR; }
