// The descriptor table of the retarget functions, on named objects and file systems.

#include <gtest/gtest.h>

#include <string>

#include "rpc/Base.h"
#include "streams/stdio.h"
#include "streams/stdio_binding.h"
#include "tests/unit/streams/streams_fixture.h"
#include "tests/unit/streams/memory_file.h"

namespace kestrevane::testing {
namespace {

const unsigned char* bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// Each comparison adds 0 or 1, so an object bound to several entries is counted once for each of
// them.
int bound_count() {
    int count = 0;
    for (FileHandle* entry : filehandles) {
        count += entry != nullptr;
    }
    return count;
}

// Every case starts and ends with a free table: objects that die unbind themselves.
class RetargetTest : public StreamsTest {
protected:
    // The cases expect exact descriptor numbers, and an entry left bound by an earlier case would
    // shift them.
    void SetUp() override { ASSERT_EQ(bound_count(), 0); }
    void TearDown() override { EXPECT_EQ(bound_count(), 0); }
};

// One object may hold many entries: sixteen opens of the same file fill descriptors 3 to 18, and
// the seventeenth fails. The standard names still open with the table full. Closing 7 leaves a
// single free entry, so the next open must return 7.
TEST_F(RetargetTest, DescriptorsRunFrom3To18AndTheStandardNamesNeedNoEntry) {
    MemoryFile file("f");
    for (int fd = 3; fd <= 18; ++fd) {
        EXPECT_EQ(_sys_open("/f", kOpenUpdate), fd);
    }
    EXPECT_EQ(_sys_open("/f", kOpenUpdate), -1);
    EXPECT_EQ(_sys_open("/stdin", kOpenReadOnly), 0);
    EXPECT_EQ(_sys_open("/stdout", kOpenWrite), 1);
    EXPECT_EQ(_sys_open("/stderr", kOpenWrite), 2);

    EXPECT_EQ(_sys_close(7), 0);
    EXPECT_EQ(_sys_open("/f", kOpenUpdate), 7);
}

// The inner scope ends the life of the object behind 3 and 5 while 4 belongs to one that lives on.
// Clearing only the first match would leave 5 pointing at a dead object.
TEST_F(RetargetTest, DestroyingAnObjectFreesEveryEntryThatHoldsIt) {
    MemoryFile other("other");
    {
        MemoryFile file("f");
        EXPECT_EQ(_sys_open("/f", kOpenReadOnly), 3);
        EXPECT_EQ(_sys_open("/other", kOpenReadOnly), 4);
        EXPECT_EQ(_sys_open("/f", kOpenReadOnly), 5);
    }
    EXPECT_EQ(bound_filehandle(3), nullptr);
    EXPECT_EQ(bound_filehandle(4), static_cast<FileHandle*>(&other));
    EXPECT_EQ(bound_filehandle(5), nullptr);
    EXPECT_EQ(_sys_close(3), -1);
    EXPECT_EQ(_sys_open("/other", kOpenReadOnly), 3);
}

// The objects are registered so that each name fails for its own reason. Counting entries after
// every name shows that a failed open does not keep a descriptor it may have picked.
TEST_F(RetargetTest, NamesThatOpenNothingLeaveTheTableAlone) {
    MemoryFile file("f");
    Base plain("plain");
    OneFileSystem fs("fs");
    OneFileSystem refusing("refusing");
    refusing.refuse = true;

    const char* const names[] = {
        "f",             // neither '/' nor ':'
        "",              //
        "/",             // no object name
        "/nosuch",       // not registered
        "/fsx/a",        // names are not prefixes
        "/plain",        // registered, but not a FileLike
        "/fs",           // a file system is not a file
        "/f/a",          // a file is not a file system
        "/plain/a",      //
        "/refusing/a",   // the file system's open fails
        ":zz",           // not a pointer
        ":0",            // a null pointer
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(_sys_open(name, kOpenUpdate), -1);
        EXPECT_EQ(bound_count(), 0);
    }
}

// The name and mode go into the open call; the path and flags are what the file system must
// receive.
struct FileSystemOpen {
    const char* name;
    int openmode;
    const char* path;
    int flags;
};

// The path handed on is what follows the object's name and its slash, so "/fs/a/b.txt" arrives as
// "a/b.txt" and "/fs/" as an empty path.
TEST_F(RetargetTest, FileSystemsOpenThePathWithFlagsFromTheModeBits) {
    const FileSystemOpen cases[] = {
        {"/fs/a/b.txt", kOpenReadOnly, "a/b.txt", STDIO_O_RDONLY},
        {"/fs/", kOpenWrite, "", STDIO_O_WRONLY | STDIO_O_CREAT | STDIO_O_TRUNC},
        {"/fs/log", kOpenAppend, "log", STDIO_O_WRONLY | STDIO_O_APPEND | STDIO_O_CREAT},
        {"/fs/x", kOpenUpdate, "x", STDIO_O_RDWR},
        {"/fs/x", kOpenUpdate | kOpenWrite, "x", STDIO_O_RDWR | STDIO_O_CREAT | STDIO_O_TRUNC},
        // "a+": update wins over append
        {"/fs/x", kOpenUpdate | kOpenAppend, "x", STDIO_O_RDWR | STDIO_O_CREAT},
    };
    OneFileSystem fs("fs");
    for (const FileSystemOpen& c : cases) {
        SCOPED_TRACE(c.name + std::string(" mode ") + std::to_string(c.openmode));
        EXPECT_EQ(_sys_open(c.name, c.openmode), 3);
        EXPECT_EQ(bound_filehandle(3), static_cast<FileHandle*>(&fs.file));
        EXPECT_EQ(fs.last_path, c.path);
        EXPECT_EQ(fs.last_flags, c.flags);
        // Frees descriptor 3 again, which the next turn of the loop expects to get.
        EXPECT_EQ(_sys_close(3), 0);
    }
}

// The steps build on each other: the read moves the position, the write changes the content, and
// the close comes last because it unbinds the handle.
TEST_F(RetargetTest, OperationsReachTheBoundHandle) {
    MemoryFile file("f", "abc", 5);
    const int fd = _sys_open("/f", kOpenUpdate);
    ASSERT_EQ(fd, 3);

    unsigned char buffer[10] = {};
    // The result counts what is missing: 10 asked for and 3 present leave 7. The zeroed buffer
    // ends the string compared next.
    EXPECT_EQ(_sys_read(fd, buffer, 10, 0), 7);  // the bytes not read
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), "abc");

    // The file holds 3 of its 5 bytes, takes "he" and leaves 3 of the 5 unwritten.
    EXPECT_EQ(_sys_write(fd, bytes("hello"), 5, 0), 3);  // room for two more
    EXPECT_EQ(file.content, "abche");

    // Success is 0, not the new position, which is therefore checked on the file itself.
    EXPECT_EQ(_sys_seek(fd, 1), 0);
    EXPECT_EQ(file.position, 1u);
    file.seekable = false;
    EXPECT_EQ(_sys_seek(fd, 1), -1);

    file.tty = 1;
    EXPECT_EQ(_sys_istty(fd), 1);

    file.close_result = -1;
    EXPECT_EQ(_sys_close(fd), -1);
    EXPECT_EQ(file.closes, 1);
    EXPECT_EQ(bound_filehandle(fd), nullptr);  // freed even when close fails
    // With the entry gone, a second close fails without reaching the file, so its count stays at
    // 1.
    EXPECT_EQ(_sys_close(fd), -1);
    EXPECT_EQ(file.closes, 1);
}

TEST_F(RetargetTest, FreeAndOutOfRangeDescriptorsFail) {
    unsigned char buffer[4] = {};
    // The first and last descriptors of the table, both free here, then the one just past it and
    // one far outside.
    for (int fd : {3, 18, 19, 1000}) {
        SCOPED_TRACE(fd);
        EXPECT_EQ(_sys_close(fd), -1);
        EXPECT_EQ(_sys_read(fd, buffer, sizeof buffer, 0), -1);
        EXPECT_EQ(_sys_write(fd, buffer, sizeof buffer, 0), -1);
        EXPECT_EQ(_sys_seek(fd, 0), -1);
        EXPECT_EQ(_sys_istty(fd), -1);
        EXPECT_EQ(stdio_lseek(fd, 0, 0), -1);
        EXPECT_LT(stdio_read(fd, buffer, sizeof buffer), 0);
        EXPECT_LT(stdio_write(fd, buffer, sizeof buffer), 0);
    }
}

// The length is asked of the object directly, so no name or descriptor is needed. Starting at
// position 2 shows that the old place is restored, not the beginning.
TEST_F(RetargetTest, FileLengthSeeksToTheEndAndBack) {
    MemoryFile file(nullptr, "abcdef");
    file.position = 2;
    EXPECT_EQ(file.flen(), 6);
    EXPECT_EQ(file.position, 2u);
    file.seekable = false;
    EXPECT_EQ(file.flen(), -1);
}

// Unlike the retarget functions, these reads and writes return the number of bytes moved, and the
// seek returns the position.
TEST_F(RetargetTest, TheBindingConvertsFlagsAndResults) {
    OneFileSystem fs("fs");
    // O_WRONLY | O_CREAT | O_TRUNC ("w") arrive as the write mode bit.
    const int fd = stdio_open("/fs/out", STDIO_O_WRONLY | STDIO_O_CREAT | STDIO_O_TRUNC);
    ASSERT_EQ(fd, 3);
    EXPECT_EQ(fs.last_flags, STDIO_O_WRONLY | STDIO_O_CREAT | STDIO_O_TRUNC);

    EXPECT_EQ(stdio_write(fd, "hello", 5), 5);
    fs.file.capacity = 7;
    // 5 of 7 bytes are used, so 2 more fit and the content becomes "hellowo".
    EXPECT_EQ(stdio_write(fd, "world", 5), 2);
    // Three back from the end at 7 is 4, from where the read finds "owo".
    EXPECT_EQ(stdio_lseek(fd, -3, 2), 4);  // the handle's new position, unchanged
    char buffer[8] = {};
    EXPECT_EQ(stdio_read(fd, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "owo");
    fs.file.tty = 1;
    EXPECT_EQ(stdio_isatty(fd), 1);
    EXPECT_EQ(stdio_fstat_mode(fd), STDIO_S_IFCHR);
    EXPECT_EQ(stdio_close(fd), 0);
}

}  // namespace
}  // namespace kestrevane::testing
