#ifndef KESTREVANE_STREAMS_FILESYSTEMLIKE_H
#define KESTREVANE_STREAMS_FILESYSTEMLIKE_H

#include "rpc/Base.h"
#include "streams/FileHandle.h"

namespace kestrevane {

// A named object that opens files by path: the C library reaches it as "/name/path".
class FileSystemLike : public Base {
public:
    explicit FileSystemLike(const char* name) : Base(name) {}

    // `flags` in the numbering of streams/stdio_binding.h (STDIO_O_*). Null when it cannot.
    virtual FileHandle* open(const char* path, int flags) = 0;
};

}  // namespace kestrevane

#endif
