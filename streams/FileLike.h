#ifndef KESTREVANE_STREAMS_FILELIKE_H
#define KESTREVANE_STREAMS_FILELIKE_H

#include "rpc/Base.h"
#include "streams/FileHandle.h"

namespace kestrevane {

// A named object that the C library can open as "/name".
class FileLike : public Base, public FileHandle {
public:
    explicit FileLike(const char* name);
    // Frees every descriptor still bound to this object; does not call close().
    ~FileLike() override;
};

}  // namespace kestrevane

#endif
