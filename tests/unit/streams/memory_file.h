/*
 * Gives the stream tests a file held in memory and a file system that hands out that one file at
 * every successful open. Tests steer both by setting public fields and judge the result by reading
 * them back. Writes add to the end of the content, whereas reads and seeks share a separate
 * position.
 */
#ifndef KESTREVANE_TESTS_UNIT_STREAMS_MEMORY_FILE_H
#define KESTREVANE_TESTS_UNIT_STREAMS_MEMORY_FILE_H

#include <algorithm>
#include <cstring>
#include <string>

#include "streams/FileLike.h"
#include "streams/FileSystemLike.h"

namespace kestrevane::testing {

// A named file in memory, seekable, taking at most `capacity` bytes.
class MemoryFile : public FileLike {
public:
    explicit MemoryFile(const char* name, std::string content = "", std::size_t capacity = 1024)
        : FileLike(name), content(std::move(content)), capacity(capacity) {}

    long write(const void* buffer, std::size_t length) override {
        // The inner minimum keeps the subtraction from wrapping when the content is already longer
        // than the capacity. With 5 bytes held and a capacity of 7, a write of 5 takes 2.
        const std::size_t taken = std::min(length, capacity - std::min(capacity, content.size()));
        content.append(static_cast<const char*>(buffer), taken);
        return static_cast<long>(taken);
    }
    int close() override {
        ++closes;
        return close_result;
    }
    long read(void* buffer, std::size_t length) override {
        // A seek may leave the position beyond the end; the minimum then makes this 0 instead of a
        // huge unsigned number.
        const std::size_t left = content.size() - std::min(position, content.size());
        const std::size_t count = std::min(length, left);
        std::memcpy(buffer, content.data() + position, count);
        position += count;
        return static_cast<long>(count);
    }
    int isatty() override { return tty; }
    long lseek(long offset, int whence) override {
        if (!seekable) {
            return -1;
        }
        // 0 counts from the start, 1 from the current position, and other values from the end.
        const long base = whence == 0 ? 0 : whence == 1 ? static_cast<long>(position)
                                                        : static_cast<long>(content.size());
        // Refused before the position is assigned, so a failed seek leaves it as it was.
        if (base + offset < 0) {
            return -1;
        }
        position = static_cast<std::size_t>(base + offset);
        return static_cast<long>(position);
    }
    int fsync() override { return 0; }

    std::string content;
    std::size_t capacity;
    std::size_t position = 0;
    int closes = 0;
    int close_result = 0;
    int tty = 0;
    bool seekable = true;
};

// A file system that hands out one file and remembers what it was asked for.
class OneFileSystem : public FileSystemLike {
public:
    explicit OneFileSystem(const char* name) : FileSystemLike(name), file(nullptr) {}

    FileHandle* open(const char* path, int flags) override {
        last_path = path;
        last_flags = flags;
        return refuse ? nullptr : &file;
    }

    MemoryFile file;
    std::string last_path;
    int last_flags = -1;
    bool refuse = false;
};

}  // namespace kestrevane::testing

#endif
