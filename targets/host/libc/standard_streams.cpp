#include "targets/host/libc/standard_streams.h"

#include <cstdio>

#include "targets/host/libc/cookie_stream.h"

namespace host {

void bind_standard_streams() {
    stdin = open_cookie_stream(0, "r");
    stdout = open_cookie_stream(1, "w");
    stderr = open_cookie_stream(2, "w");
    // Buffered as the chip's start-up leaves them: stdout and stderr unbuffered.
    std::setvbuf(stdin, nullptr, _IOLBF, BUFSIZ);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

}  // namespace host
