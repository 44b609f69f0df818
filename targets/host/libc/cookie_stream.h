#ifndef KESTREVANE_TARGETS_HOST_LIBC_COOKIE_STREAM_H
#define KESTREVANE_TARGETS_HOST_LIBC_COOKIE_STREAM_H

#include <cstdio>

namespace host {

// A glibc FILE whose reads, writes, seeks and close go to the binding's descriptor `fd`.
std::FILE* open_cookie_stream(int fd, const char* mode);

}  // namespace host

#endif
