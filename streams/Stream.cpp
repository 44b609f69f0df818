/*
 * Gives an object a C library FILE whose traffic comes back to the object itself. The constructor
 * opens the stream's own address as a file name. After that, the character calls and printf go
 * through `_file` into the C library, which calls write and read, and these move one character at
 * a time through the derived `_putc` and `_getc`.
 */
#include "streams/Stream.h"

#include <cstdarg>

namespace kestrevane {

namespace {
// ":" and a pointer in the "%p" form.
enum { kSelfNameSize = 24 };
}  // namespace

const rpc_method Stream::rpc_methods[] = {
    {"putc", &rpc_method_caller<int, Stream, int, &Stream::putc>},
    {"getc", &rpc_method_caller<int, Stream, &Stream::getc>},
    {"puts", &rpc_method_caller<int, Stream, const char*, &Stream::puts>},
    rpc_method_end(&rpc_super<Base>),
};

Stream::Stream(const char* name) : FileLike(name), _file(nullptr) {
    char self_name[kSelfNameSize];
    // stream_at casts the parsed address straight back to Stream*, so the pointer printed here
    // must be the Stream's own, not that of a derived object.
    std::snprintf(self_name, sizeof self_name, ":%p", static_cast<void*>(this));
    _file = std::fopen(self_name, "w+");
    if (_file != nullptr) {
        std::setbuf(_file, nullptr);
    }
}

Stream::~Stream() {
    if (_file != nullptr) {
        // The derived part is already destroyed, so the close call lands in Stream::close. As the
        // FILE is unbuffered, no output is left that would still need `_putc`.
        std::fclose(_file);
    }
}

bool Stream::flush_file() {
    if (_file == nullptr) {
        return false;
    }
    // C requires a flush or a seek between a write and a following read on a FILE opened for
    // update.
    std::fflush(_file);
    return true;
}

int Stream::putc(int c) { return flush_file() ? std::fputc(c, _file) : EOF; }

int Stream::puts(const char* s) {
    if (s == nullptr) {
        return 0;
    }
    if (!flush_file()) {
        return EOF;
    }
    return std::fputs(s, _file) < 0 ? EOF : 0;
}

int Stream::getc() { return flush_file() ? std::fgetc(_file) : EOF; }

int Stream::printf(const char* format, ...) {
    if (!flush_file()) {
        return EOF;
    }
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vfprintf(_file, format, arguments);
    va_end(arguments);
    return written;
}

int Stream::close() { return 0; }

long Stream::write(const void* buffer, std::size_t length) {
    // Unsigned bytes keep 0xFF apart from EOF: it is sent as 255, not -1.
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::size_t handed = 0;
    while (handed < length) {
        if (_putc(bytes[handed++]) == EOF) {
            break;
        }
    }
    return static_cast<long>(handed);
}

long Stream::read(void* buffer, std::size_t length) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t stored = 0;
    while (stored < length) {
        const int c = _getc();
        // End of input before the first byte returns 0; _sys_read turns that into `length` unread,
        // and stdio_read into 0 bytes read.
        if (c == EOF) {
            break;
        }
        bytes[stored++] = static_cast<unsigned char>(c);
    }
    return static_cast<long>(stored);
}

long Stream::lseek(long /*offset*/, int /*whence*/) { return 0; }

int Stream::isatty() { return 0; }

int Stream::fsync() { return 0; }

long Stream::flen() { return 0; }

}  // namespace kestrevane
