// Descriptors 0 to 2: the console UART, opened by the first use, and the host's standard streams.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "hal/serial_api.h"
#include "streams/stdio.h"
#include "streams/stdio_binding.h"
#include "targets/host/libc/standard_streams.h"
#include "tests/unit/streams/streams_fixture.h"

namespace kestrevane::testing {
namespace {

// Drives the console through two layers, the `_sys_` calls and the `stdio_` binding above them,
// and uses board probes to see what UART 0 sent, received and was set to. The layers count in
// opposite ways: `_sys_read` and `_sys_write` return the bytes left over, `stdio_read` and
// `stdio_write` the bytes moved. Cases that depend on the binding's first use run in a child
// process, which reports its result through its exit status.
const unsigned char* bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

class ConsoleTest : public StreamsTest {
protected:
    // What the C library's binding does before its first use, again on this case's board
    // (the binding itself opens them once per process, here perhaps on an earlier board).
    void open_standard() {
        // A write of no bytes still counts as a use, so the binding's own opening is over before
        // the case starts and cannot reset the UART halfway through.
        ASSERT_EQ(stdio_write(1, "", 0), 0);
        ASSERT_EQ(_sys_open("/stdin", kOpenReadOnly), 0);
        ASSERT_EQ(_sys_open("/stdout", kOpenWrite), 1);
        ASSERT_EQ(_sys_open("/stderr", kOpenWrite), 2);
    }
};

TEST_F(ConsoleTest, OpeningAStandardNameSetsTheConsoleTo9600) {
    // Any rate but 9600 would do here: the later 9600 can then only come from the open.
    serial_baud(serial_init(USBTX, USBRX), 250000);
    ASSERT_EQ(probe("uart 0 baud"), "250000");
    EXPECT_EQ(_sys_open("/stderr", kOpenWrite), 2);
    EXPECT_EQ(probe("uart 0 baud"), "9600");
    EXPECT_EQ(probe("function USBTX"), "uart0-tx");
    EXPECT_EQ(probe("function USBRX"), "uart0-rx");
}

TEST_F(ConsoleTest, AReadDeliversOneByteWhateverTheLength) {
    open_standard();
    ASSERT_EQ(probe("uart 0 send AB"), "ok");
    unsigned char buffer[10] = {};
    // Ten bytes asked for and one delivered leave 9. B stays in the receiver for the next call,
    // where the binding turns the same 9 into 10 - 9 = 1.
    EXPECT_EQ(_sys_read(0, buffer, 10, 0), 9);
    EXPECT_EQ(buffer[0], 'A');
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(stdio_read(0, buffer, 10), 1);  // the binding's count of bytes read
    EXPECT_EQ(buffer[0], 'B');
}

TEST_F(ConsoleTest, AWriteSendsEveryByte) {
    open_standard();
    // Probing takes the record of sent bytes, so the check at the end sees only what this case
    // writes.
    probe("uart 0 sent");
    EXPECT_EQ(_sys_write(1, bytes("hello"), 5, 0), 0);
    EXPECT_EQ(stdio_write(2, "\r\n", 2), 2);
    EXPECT_EQ(probe("uart 0 sent"), "hello\\r\\n");
}

TEST_F(ConsoleTest, StandardDescriptorsNeverCloseOrFail) {
    open_standard();
    probe("uart 0 sent");
    EXPECT_EQ(_sys_close(1), 0);
    EXPECT_EQ(_sys_seek(1, 42), 0);
    // The layers answer differently for the same descriptor, 0 below and 1 from the binding, and
    // both answers are pinned.
    EXPECT_EQ(_sys_istty(1), 0);
    EXPECT_EQ(stdio_isatty(1), 1);
    EXPECT_EQ(stdio_lseek(1, 42, 0), 0);
    EXPECT_EQ(stdio_fstat_mode(1), STDIO_S_IFCHR);
    EXPECT_EQ(_sys_write(1, bytes("ok"), 2, 0), 0);
    EXPECT_EQ(probe("uart 0 sent"), "ok");
}

// A zero-length read has nowhere to store a byte: it takes none from the console.
TEST_F(ConsoleTest, AnEmptyReadTakesNothing) {
    open_standard();
    ASSERT_EQ(probe("uart 0 send Z"), "ok");
    unsigned char guard = '#';
    // The result 0 means nothing was left over, which also holds for the one-byte read below; only
    // the guard tells the two apart.
    EXPECT_EQ(_sys_read(0, &guard, 0, 0), 0);
    EXPECT_EQ(guard, '#');
    EXPECT_EQ(_sys_read(0, &guard, 1, 0), 0);
    EXPECT_EQ(guard, 'Z');
}

// The binding's open-once flag lives for the whole process: these run in a fresh one.
class FreshProcessTest : public ConsoleTest {
protected:
    // In this style the child runs the test binary again from its start instead of continuing a
    // fork, so it does not inherit an open-once flag set by an earlier case.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Exits 0 when `check` holds, else 1 with the reason on stderr.
template <typename Check>
void exit_with(Check check) {
    const std::string failure = check();
    if (!failure.empty()) {
        // Written straight to the descriptor, because the C library's stderr may be bound to the
        // simulated console by now.
        const std::string line = failure + "\n";
        (void)!write(STDERR_FILENO, line.data(), line.size());
    }
    // Leaves without running destructors or exit handlers, so the fixture's teardown cannot change
    // the status.
    _exit(failure.empty() ? 0 : 1);
}

TEST_F(FreshProcessTest, OnlyTheFirstUseOpensTheStandardDescriptors) {
    // Failed expectations inside the child would not reach the parent, so the body returns a
    // reason instead, with an empty string for success.
    EXPECT_EXIT(exit_with([this]() -> std::string {
                    serial_baud(serial_init(USBTX, USBRX), 250000);
                    stdio_write(2, "x", 1);
                    if (probe("uart 0 baud") != "9600") return "first use kept " + probe("uart 0 baud");
                    // Raised again after the first use: a second opening would bring back 9600, so
                    // the rate must survive both a write on 1 and a read on 0.
                    serial_baud(serial_init(USBTX, USBRX), 250000);
                    stdio_write(1, "y", 1);
                    char c;
                    probe("uart 0 send z");
                    stdio_read(0, &c, 1);
                    if (probe("uart 0 baud") != "250000") return "second use reopened";
                    if (probe("uart 0 sent") != "xy") return "sent " + probe("uart 0 sent");
                    return "";
                }),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(FreshProcessTest, StandardErrorOfTheHostReachesTheConsoleUnbuffered) {
    EXPECT_EXIT(exit_with([this]() -> std::string {
                    host::bind_standard_streams();
                    serial_baud(serial_init(USBTX, USBRX), 250000);
                    std::fputs("pinmap mis-match", stderr);
                    // Nothing flushes between the fputs and this probe, and the text has no
                    // newline, so only an unbuffered stream passes.
                    const std::string sent = probe("uart 0 sent");
                    if (sent != "pinmap mis-match") return "sent " + sent;
                    if (probe("uart 0 baud") != "9600") return "not at 9600";
                    std::fputs("line\n", stdout);
                    if (probe("uart 0 sent") != "line\\n") return "stdout not line buffered";
                    // The newline has to be queued as well, since fgets keeps reading until it
                    // meets one or has 7 characters.
                    probe("uart 0 send q\\n");
                    char line[8] = {};
                    if (std::fgets(line, sizeof line, stdin) == nullptr || std::string(line) != "q\n")
                        return "stdin gave " + std::string(line);
                    return "";
                }),
                ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrevane::testing
