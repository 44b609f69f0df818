#ifndef KESTREVANE_STREAMS_STREAM_H
#define KESTREVANE_STREAMS_STREAM_H

#include <cstddef>
#include <cstdio>

#include "rpc/rpc.h"
#include "streams/FileLike.h"

namespace kestrevane {

// A character stream that is both an RPC object and a C library FILE on itself. Derived
// classes supply the two character primitives.
class Stream : public FileLike {
public:
    // Opens `_file` on the stream's own descriptor, unbuffered. With the descriptor table full
    // `_file` stays null: the stream then reads and writes nothing, and destroys cleanly.
    explicit Stream(const char* name = nullptr);
    ~Stream() override;

    // Each of these flushes `_file` first, so reads and writes may alternate.
    int putc(int c);
    // No newline is added; a null `s` writes nothing. 0 on success, -1 on error.
    int puts(const char* s);
    int getc();
    char* gets(char* s, int size) { return flush_file() ? std::fgets(s, size, _file) : nullptr; }
    int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int close() override;
    long write(const void* buffer, std::size_t length) override;
    long read(void* buffer, std::size_t length) override;
    long lseek(long offset, int whence) override;
    int isatty() override;
    int fsync() override;
    long flen() override;

    const rpc_method* get_rpc_methods() override { return rpc_methods; }
    static const rpc_method rpc_methods[];

protected:
    // Sends one character and returns it, or -1.
    virtual int _putc(int c) = 0;
    // The next character 0 to 255, or -1 at the end of input.
    virtual int _getc() = 0;

    std::FILE* _file;

private:
    // False when there is no FILE to use.
    bool flush_file();
};

}  // namespace kestrevane

#endif
