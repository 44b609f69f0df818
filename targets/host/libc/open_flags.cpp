/*
 * Translates an fopen mode string into the binding's open flags; the first letter sets the base
 * and a later '+' widens the access.
 */
#include "targets/host/libc/open_flags.h"

#include <cstring>

#include "streams/stdio_binding.h"

namespace host {

int open_flags_from_mode(const char* mode) {
    int flags;
    switch (mode[0]) {
    case 'r':
        flags = STDIO_O_RDONLY;
        break;
    case 'w':
        flags = STDIO_O_WRONLY | STDIO_O_CREAT | STDIO_O_TRUNC;
        break;
    case 'a':
        flags = STDIO_O_WRONLY | STDIO_O_CREAT | STDIO_O_APPEND;
        break;
    default:
        return -1;
    }
    if (std::strchr(mode + 1, '+') != nullptr) {
        // Only the access bits change: "w+" goes from 0x601 to 0x602, keeping CREAT and TRUNC.
        flags = (flags & ~(STDIO_O_WRONLY | STDIO_O_RDWR)) | STDIO_O_RDWR;
    }
    return flags;
}

}  // namespace host
