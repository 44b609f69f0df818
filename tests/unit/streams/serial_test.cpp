// Serial: the UART its pins select, its characters through the board, the class "Serial".

#include <gtest/gtest.h>

#include <string>

#include "rpc/rpc.h"
#include "streams/Serial.h"
#include "streams/stdio.h"
#include "tests/unit/streams/streams_fixture.h"
#include "tests/unit/streams/memory_file.h"

namespace kestrevane::testing {
namespace {

class SerialTest : public StreamsTest {
protected:
    SerialTest() {
        // A static local runs its initialiser once per process, so the class is registered a
        // single time although the fixture is built anew for every case.
        static const bool registered = (Base::add_rpc_class<Serial>(), true);
        (void)registered;
    }
    // A derived destructor runs before that of its base, so the board is still in use while the
    // objects are cleared.
    ~SerialTest() override { Base::clear(nullptr, nullptr); }

    std::string command(const std::string& line) {
        char answer[kResultBufferSize];
        rpc(line.c_str(), answer);
        return answer;
    }
};

// The words are the pin names as the board's probe spells them, kept beside the enum values that
// the constructor takes.
struct PinChoice {
    PinName tx, rx;
    const char* tx_word;
    const char* rx_word;
    int uart;
};

// UARTs 1 and 3 can each be reached through two pairs of pins. The port dies at the end of each
// turn, so the second pair is set up by a new object.
TEST_F(SerialTest, PinsSelectTheirUartAndCarryItsFunction) {
    const PinChoice choices[] = {
        {USBTX, USBRX, "USBTX", "USBRX", 0},
        {p13, p14, "p13", "p14", 1},
        {p26, p25, "p26", "p25", 1},
        {p28, p27, "p28", "p27", 2},
        {p9, p10, "p9", "p10", 3},
        {p17, p18, "p17", "p18", 3},
    };
    for (const PinChoice& c : choices) {
        const std::string uart = "uart " + std::to_string(c.uart);
        SCOPED_TRACE(uart);
        Serial port(c.tx, c.rx);
        EXPECT_EQ(probe(std::string("function ") + c.tx_word), "uart" + std::to_string(c.uart) + "-tx");
        EXPECT_EQ(probe(std::string("function ") + c.rx_word), "uart" + std::to_string(c.uart) + "-rx");
        EXPECT_EQ(probe(uart + " baud"), "9600");
        // Asking for the sent characters also takes them away. The answer is dropped here so that
        // the next one holds only what this port sends.
        probe(uart + " sent");
        port.putc('Z');
        EXPECT_EQ(probe(uart + " sent"), "Z");
        probe(uart + " send q");
        EXPECT_EQ(port.getc(), 'q');
    }
}

// p10 is the receive pin that belongs with p9, so it is the one that would change if the missing
// pin were routed anyway.
TEST_F(SerialTest, OnePinIsEnoughAndOnlyItIsRouted) {
    const std::string before = probe("function p10");
    Serial port(p9, NC);
    EXPECT_EQ(probe("function p9"), "uart3-tx");
    EXPECT_EQ(probe("function p10"), before);
    probe("uart 3 sent");
    port.puts("ok");
    EXPECT_EQ(probe("uart 3 sent"), "ok");
}

// Characters travel as decimal numbers: "x" is answered as 120, and 65 sends "A". Of the two
// characters queued, one is still readable after the first getc. The empty puts adds nothing,
// which leaves "Ahello" as the whole output.
TEST_F(SerialTest, RpcMethodsOfAPort) {
    ASSERT_EQ(command("/Serial/new p9 p10 s"), "s");
    probe("uart 3 sent");
    EXPECT_EQ(command("/s"), "baud readable writeable putc getc puts delete");
    EXPECT_EQ(command("/s/writeable"), "32");
    EXPECT_EQ(command("/s/readable"), "0");
    probe("uart 3 send xy");
    EXPECT_EQ(command("/s/getc"), "120");
    EXPECT_EQ(command("/s/readable"), "1");
    EXPECT_EQ(command("/s/getc"), "121");
    EXPECT_EQ(command("/s/putc 65"), "65");
    EXPECT_EQ(command("/s/puts hello"), "0");
    EXPECT_EQ(command("/s/puts \"\""), "0");
    EXPECT_EQ(probe("uart 3 sent"), "Ahello");
    EXPECT_EQ(command("/s/baud 250000"), "");
    EXPECT_EQ(probe("uart 3 baud"), "250000");
}

// The rate is moved away from 9600 first, so the later check can tell a UART left alone from one
// set up again.
TEST_F(SerialTest, DeletingAPortFreesItsDescriptorAndLeavesTheUartRunning) {
    ASSERT_EQ(command("/Serial/new p13 p14 a"), "a");
    EXPECT_NE(bound_filehandle(3), nullptr);
    command("/a/baud 250000");
    EXPECT_EQ(command("/a/delete"), "");
    EXPECT_EQ(bound_filehandle(3), nullptr);
    EXPECT_EQ(command("/Base/objects"), "");
    EXPECT_EQ(probe("uart 1 baud"), "250000");
    EXPECT_EQ(probe("function p13"), "uart1-tx");
}

// Both ports drive UART 0, so constructing the second changes the rate that the first had chosen.
TEST_F(SerialTest, ANewPortOnTheConsolePinsSetsTheConsoleTo9600) {
    Serial console(USBTX, USBRX);
    console.baud(250000);
    ASSERT_EQ(probe("uart 0 baud"), "250000");
    ASSERT_NE(command("/Serial/new USBTX USBRX s"), "");
    EXPECT_EQ(probe("uart 0 baud"), "9600");
}

// One file bound to every entry leaves no descriptor for a port. The attempt must not leave a
// registered object behind, so the object list and the name are both asked for afterwards.
TEST_F(SerialTest, NewWithTheTableFullAnswersEmptyAndKeepsNothing) {
    MemoryFile file("f");
    for (int i = 0; i < kFileHandleCount; ++i) {
        ASSERT_GE(_sys_open("/f", kOpenUpdate), 0);
    }
    EXPECT_EQ(command("/Serial/new p9 p10 s"), "");
    EXPECT_EQ(command("/Serial/new p9 p10"), "");  // nor a generated name
    EXPECT_EQ(command("/Base/objects"), "");
    EXPECT_EQ(command("/s"), "");
    // 18 becomes the only free entry, so the port created next has to land there.
    _sys_close(18);
    EXPECT_EQ(command("/Serial/new p9 p10 s"), "s");
    // Casting to Serial first lets the second cast find the FileHandle part of the object, whose
    // address is what the table holds.
    EXPECT_EQ(bound_filehandle(18), static_cast<FileHandle*>(static_cast<Serial*>(Base::lookup("s", 1))));
}

}  // namespace
}  // namespace kestrevane::testing
