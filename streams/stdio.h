#ifndef KESTREVANE_STREAMS_STDIO_H
#define KESTREVANE_STREAMS_STDIO_H

// The retarget functions: the C library's system calls turned into calls on named objects and
// streams. Descriptors 0 to 2 are the console UART itself; 3 to 18 are the entries of
// `filehandles`. Only the C library's binding (streams/stdio_binding.h) calls these.

#include "streams/FileHandle.h"

namespace kestrevane {

enum {
    kFileHandleCount = 16,
    kFirstTableDescriptor = 3,
};

// Mode bits of _sys_open.
enum {
    kOpenReadOnly = 0,
    kOpenUpdate = 2,  // '+'
    kOpenWrite = 4,   // 'w': create and truncate
    kOpenAppend = 8,  // 'a'
};

extern const char __stdin_name[];
extern const char __stdout_name[];
extern const char __stderr_name[];

// Entry i belongs to descriptor i + 3; null is free.
extern FileHandle* filehandles[kFileHandleCount];

// A descriptor 0 to 18, or -1. The standard names (re)initialise the console UART to 9600 8N1.
int _sys_open(const char* name, int openmode);
int _sys_close(int fh);
// The number of bytes NOT read, or -1 for a free descriptor. The console gives one byte a call.
// Descriptors 0 to 2 reach the console only once a standard name has been opened.
int _sys_read(int fh, unsigned char* buffer, unsigned int length, int mode);
// The number of bytes NOT written, or -1 for a free descriptor.
int _sys_write(int fh, const unsigned char* buffer, unsigned int length, int mode);
// 0 when the handle could seek to `position`, else -1.
int _sys_seek(int fh, long position);
int _sys_istty(int fh);

// The handle bound to a descriptor of the table, or null (free, standard or out of range).
// Inline: every read and write of a stream passes here.
inline FileHandle* bound_filehandle(int fh) {
    const unsigned entry = static_cast<unsigned>(fh) - kFirstTableDescriptor;
    return entry < kFileHandleCount ? filehandles[entry] : nullptr;
}
// Frees every entry that holds `handle`.
void unbind_filehandle(FileHandle* handle);

}  // namespace kestrevane

#endif
