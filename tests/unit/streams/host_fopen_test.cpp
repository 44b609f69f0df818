// The host's fopen: the firmware's names through the binding, every other path the host's.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "streams/stdio.h"
#include "streams/stdio_binding.h"
#include "tests/unit/streams/memory_file.h"

namespace kestrevane::testing {
namespace {

// Checks how `std::fopen` chooses between firmware objects and host files, and what reaches the
// object once chosen. A path whose first part names a live object goes through the binding, which
// turns the mode string into open flags and takes a slot in the file handle table; other paths
// open on the host. The in-memory objects record what they were asked, so the cases compare those
// records with the stream's results.
struct ModeCase {
    const char* mode;
    int flags;  // what the file system is asked for
};

TEST(HostFopenTest, ModeStringsReachTheFileSystemAsOnTheChip) {
    // A b changes nothing, and a+ carries no append flag although a does.
    const ModeCase cases[] = {
        {"r", STDIO_O_RDONLY},
        {"rb", STDIO_O_RDONLY},
        {"w", STDIO_O_WRONLY | STDIO_O_CREAT | STDIO_O_TRUNC},
        {"a", STDIO_O_WRONLY | STDIO_O_APPEND | STDIO_O_CREAT},
        {"r+", STDIO_O_RDWR},
        {"rb+", STDIO_O_RDWR},
        {"w+", STDIO_O_RDWR | STDIO_O_CREAT | STDIO_O_TRUNC},
        {"a+", STDIO_O_RDWR | STDIO_O_CREAT},
    };
    OneFileSystem fs("fs");
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        std::FILE* file = std::fopen("/fs/data", c.mode);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(fs.last_path, "data");
        EXPECT_EQ(fs.last_flags, c.flags);
        std::fclose(file);
    }
    // No valid mode yields -1, so finding it unchanged shows that the bad mode was refused before
    // the file system was called.
    fs.last_flags = -1;
    EXPECT_EQ(std::fopen("/fs/data", "x"), nullptr);
    EXPECT_EQ(fs.last_flags, -1);  // not asked
}

TEST(HostFopenTest, AFileOfAnObjectReadsWritesAndClosesThroughIt) {
    MemoryFile memory("mem", "first line\nsecond\n");
    std::FILE* file = std::fopen("/mem", "r+");
    ASSERT_NE(file, nullptr);
    char line[32];
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "first line\n");
    // C requires a positioning call between reading and writing on an update stream; this one also
    // moves past any input the stream has read ahead.
    std::fseek(file, 0, SEEK_END);
    std::fputs("third\n", file);
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_EQ(memory.content, "first line\nsecond\nthird\n");
    EXPECT_EQ(memory.closes, 1);
    // 3 is the first number after the standard descriptors; null means the close released the
    // slot.
    EXPECT_EQ(bound_filehandle(3), nullptr);
}

TEST(HostFopenTest, AFullTableFailsTheOpen) {
    MemoryFile memory("mem");
    // Every open takes a slot of its own, even for the same object, so this many fill the table.
    for (int i = 0; i < kFileHandleCount; ++i) {
        ASSERT_GE(_sys_open("/mem", kOpenReadOnly), 0);
    }
    EXPECT_EQ(std::fopen("/mem", "r"), nullptr);
}

TEST(HostFopenTest, PathsWithoutAFirmwareObjectAreTheHostsFiles) {
    // A writable array, because mkstemp replaces the X characters in place.
    char path[] = "/tmp/kv-host-fopen-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::FILE* file = std::fopen(path, "w");
    ASSERT_NE(file, nullptr);
    std::fputs("on the host", file);
    std::fclose(file);
    file = std::fopen(path, "r");
    ASSERT_NE(file, nullptr);
    char text[16] = {};
    EXPECT_NE(std::fgets(text, sizeof text, file), nullptr);
    std::fclose(file);
    unlink(path);
    EXPECT_STREQ(text, "on the host");
}

}  // namespace
}  // namespace kestrevane::testing
