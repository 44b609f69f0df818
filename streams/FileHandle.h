#ifndef KESTREVANE_STREAMS_FILEHANDLE_H
#define KESTREVANE_STREAMS_FILEHANDLE_H

#include <cstddef>

namespace kestrevane {

// What stands behind a file descriptor of the table in streams/stdio.h.
class FileHandle {
public:
    // Bytes written, -1 on error.
    virtual long write(const void* buffer, std::size_t length) = 0;
    virtual int close() = 0;
    // Bytes read, -1 on error.
    virtual long read(void* buffer, std::size_t length) = 0;
    virtual int isatty() = 0;
    // The new position, -1 on error. `whence`: 0 from the start, 1 from here, 2 from the end.
    virtual long lseek(long offset, int whence) = 0;
    virtual int fsync() = 0;
    // The length, found by seeking to the end and back; -1 when the handle cannot seek.
    virtual long flen();

protected:
    // Handles are owned by what implements them, never deleted through this interface.
    ~FileHandle() = default;
};

}  // namespace kestrevane

#endif
