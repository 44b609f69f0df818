/*
 * Measures a handle's length with nothing but lseek().
 */
#include "streams/FileHandle.h"

namespace kestrevane {

namespace {
enum { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };
}

long FileHandle::flen() {
    // A move by 0 only reads the position, needed for the way back.
    const long position = lseek(0, kSeekCur);
    if (position == -1) {
        return -1;
    }
    const long end = lseek(0, kSeekEnd);
    lseek(position, kSeekSet);
    return end;
}

}  // namespace kestrevane
