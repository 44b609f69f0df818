#ifndef KESTREVANE_TARGETS_HOST_LIBC_OPEN_FLAGS_H
#define KESTREVANE_TARGETS_HOST_LIBC_OPEN_FLAGS_H

namespace host {

// The open flags (STDIO_O_*) that the chip's C library derives from an fopen mode string:
// 'r', 'w' or 'a' first, '+' anywhere after it, other letters ignored. -1 for a bad mode.
int open_flags_from_mode(const char* mode);

}  // namespace host

#endif
