/*
 * Destruction unbinds the object, so no descriptor is left pointing at it.
 */
#include "streams/FileLike.h"

#include "streams/stdio.h"

namespace kestrevane {

FileLike::FileLike(const char* name) : Base(name) {}

FileLike::~FileLike() { unbind_filehandle(this); }

}  // namespace kestrevane
