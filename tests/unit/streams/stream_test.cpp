// Stream: its FILE on its own descriptor, the character primitives behind it, its RPC methods.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rpc/rpc.h"
#include "streams/Stream.h"
#include "streams/stdio.h"
#include "tests/unit/streams/memory_file.h"

namespace kestrevane::testing {
namespace {

const unsigned char* bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// Reads `input`, then the end; records what is put, failing once `put_room` is used up.
class ScriptedStream : public Stream {
public:
    explicit ScriptedStream(const char* name = nullptr, std::string input = "")
        : Stream(name), input(std::move(input)) {}

    // Makes the inherited FILE pointer visible to the tests; it is null when the stream could not
    // be opened.
    bool opened() const { return _file != nullptr; }

    std::string input;
    std::size_t next = 0;
    std::string output;
    // Counts down with each accepted byte; at 0 every further put fails until a test raises it.
    std::size_t put_room = 1000;

protected:
    int _putc(int c) override {
        if (put_room == 0) {
            return -1;
        }
        --put_room;
        output += static_cast<char>(c);
        return c;
    }
    // The cast keeps bytes from 0x80 up positive where char is signed. Without it a 0xFF byte
    // would come back as -1 and look like the end of input.
    int _getc() override { return next < input.size() ? static_cast<unsigned char>(input[next++]) : -1; }
};

// Finds a stream's descriptor by comparing addresses through the table from the lowest entry up;
// -1 means that it is not bound.
int descriptor_of(Stream& stream) {
    for (int fd = kFirstTableDescriptor; fd < kFirstTableDescriptor + kFileHandleCount; ++fd) {
        if (bound_filehandle(fd) == static_cast<FileHandle*>(&stream)) {
            return fd;
        }
    }
    return -1;
}

// Descriptor 3 is freed while 4 stays taken, so the third stream shows that gaps are filled before
// higher entries are used.
TEST(StreamTest, TakesTheLowestFreeDescriptorUntilDestroyed) {
    auto first = std::make_unique<ScriptedStream>();
    ScriptedStream second;
    EXPECT_EQ(descriptor_of(*first), 3);
    EXPECT_EQ(descriptor_of(second), 4);
    first.reset();
    EXPECT_EQ(bound_filehandle(3), nullptr);
    ScriptedStream third;
    EXPECT_EQ(descriptor_of(third), 3);
}

// Output is checked right after each call, without a flush or close, so any buffering in between
// would show. Reads and writes alternate on the same FILE with no seek between them.
TEST(StreamTest, WritesReachThePrimitiveAtOnceAndReadsMayFollowWrites) {
    ScriptedStream stream(nullptr, "xy\nrest");
    EXPECT_EQ(stream.putc('A'), 'A');
    EXPECT_EQ(stream.output, "A");
    EXPECT_EQ(stream.getc(), 'x');
    EXPECT_EQ(stream.puts("hello"), 0);
    EXPECT_EQ(stream.output, "Ahello");  // no newline added, nothing held back
    EXPECT_EQ(stream.puts(nullptr), 0);
    // The result is the number of characters put: "n=42" and the line end make 5.
    EXPECT_EQ(stream.printf("%s=%d\n", "n", 42), 5);
    EXPECT_EQ(stream.output, "Ahellon=42\n");

    char line[16];
    EXPECT_STREQ(stream.gets(line, sizeof line), "y\n");
    EXPECT_STREQ(stream.gets(line, sizeof line), "rest");  // the end of input ends the line
    EXPECT_EQ(stream.gets(line, sizeof line), nullptr);
    EXPECT_EQ(stream.getc(), -1);
}

// A buffer of 4 holds three characters and the terminating null. The line is therefore handed out
// in pieces, and its newline comes alone in the third call.
TEST(StreamTest, GetsStopsAtTheBufferSize) {
    ScriptedStream stream(nullptr, "abcdef\n");
    char line[4];
    EXPECT_STREQ(stream.gets(line, sizeof line), "abc");
    EXPECT_STREQ(stream.gets(line, sizeof line), "def");
    EXPECT_STREQ(stream.gets(line, sizeof line), "\n");
}

// The retarget calls return the bytes not transferred, and the two directions count a failing
// primitive differently.
TEST(StreamTest, TransfersStopAtTheFirstFailingPrimitive) {
    ScriptedStream stream(nullptr, "ab");
    const int fd = descriptor_of(stream);
    stream.put_room = 2;
    // The failing byte is counted as handed over: 3 of 5, so 2 are not written.
    EXPECT_EQ(_sys_write(fd, bytes("hello"), 5, 0), 2);
    EXPECT_EQ(stream.output, "he");
    unsigned char buffer[5] = {};
    // Two of the five bytes asked for arrive before the input ends, so 3 are missing; the byte
    // that failed is not counted as read.
    EXPECT_EQ(_sys_read(fd, buffer, 5, 0), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), "ab");
}

// A stream has no position, length or terminal state of its own, so each call answers 0, even a
// seek to 10.
TEST(StreamTest, FileOperationsOfAStreamDoNothing) {
    ScriptedStream stream;
    EXPECT_EQ(stream.close(), 0);
    EXPECT_EQ(stream.fsync(), 0);
    EXPECT_EQ(stream.lseek(10, 0), 0);
    EXPECT_EQ(stream.isatty(), 0);
    EXPECT_EQ(stream.flen(), 0);
}

// The character calls must report failure instead of using the missing FILE. The inner scope
// destroys the stream before the table is checked, which shows that its destructor leaves entries
// of other objects alone.
TEST(StreamTest, WithTheTableFullAStreamHasNoFileAndStaysSafe) {
    MemoryFile file("f");
    for (int i = 0; i < kFileHandleCount; ++i) {
        ASSERT_GE(_sys_open("/f", kOpenUpdate), 0);
    }
    {
        ScriptedStream stream(nullptr, "abc");
        EXPECT_FALSE(stream.opened());
        EXPECT_EQ(stream.putc('A'), -1);
        EXPECT_EQ(stream.puts("hello"), -1);
        EXPECT_EQ(stream.getc(), -1);
        char line[8];
        EXPECT_EQ(stream.gets(line, sizeof line), nullptr);
        EXPECT_EQ(stream.printf("%d", 1), -1);
        EXPECT_EQ(stream.output, "");
    }
    for (int fd = 3; fd <= 18; ++fd) {
        EXPECT_EQ(bound_filehandle(fd), static_cast<FileHandle*>(&file));
    }
}

// One request line, the answer it must give and the bytes it must cause to be put.
struct Command {
    const char* line;
    const char* answer;
    const char* output;  // what reached _putc
};

// The order of the commands matters, since they share one stream: the getc calls use up "xyz" as
// 120, 121 and 122, and the next one gets -1. The getc after delete proves that the object is
// still there.
TEST(StreamTest, RpcMethodsPutcGetcPuts) {
    ScriptedStream stream("s", "xyz");
    const Command commands[] = {
        {"/s", "putc getc puts delete", ""},
        {"/s/putc 65", "65", "A"},
        {"/s/putc 'B'", "66", "B"},
        {"/s/puts hello", "0", "hello"},
        {"/s/puts \"two words\"", "0", "two words"},
        {"/s/puts \"\"", "0", ""},
        {"/s/puts", "0", ""},
        {"/s/getc", "120", ""},
        {"/s/getc", "121", ""},
        {"/s/delete", "", ""},  // not made by "new": stays
        {"/s/getc", "122", ""},
        {"/s/getc", "-1", ""},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.line);
        char answer[kResultBufferSize];
        EXPECT_TRUE(rpc(c.line, answer));
        EXPECT_STREQ(answer, c.answer);
        EXPECT_EQ(stream.output, c.output);
        // Emptied after each command, so the expected output in the table is that of a single
        // command.
        stream.output.clear();
    }
}

}  // namespace
}  // namespace kestrevane::testing
