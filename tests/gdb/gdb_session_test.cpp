// A firmware developer's session: gdb-multiarch on the image's .elf against kestrevane-emu --gdb,
// while the board's console and probe go on as usual.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/e2e/e2e_fixture.h"
#include "tests/gdb/GdbProcess.h"

namespace kestrevane::testing {
namespace {

// The port the emulator chose ("gdb: target remote 127.0.0.1:PORT" on its standard error).
std::string gdb_address(const TestBoard& board) {
    std::smatch found;
    const std::string errors = board.errors();
    if (!std::regex_search(errors, found, std::regex("gdb: target remote (127\\.0\\.0\\.1:[0-9]+)"))) {
        ADD_FAILURE() << "no gdb address on standard error: " << errors;
        return "";
    }
    return found[1];
}

std::string script_start(const std::string& address) {
    return "set pagination off\nset confirm off\ntarget remote " + address + "\n";
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class GdbSessionTest : public EngineTest {
protected:
    std::vector<std::string> options() const override { return {"--gdb", "0"}; }
    void SetUp() override {
        EngineTest::SetUp();
        address = gdb_address(board);
        ASSERT_FALSE(address.empty());
    }
    GdbProcess gdb;
    std::string address;
};

TEST_F(GdbSessionTest, BreaksInTheDispatcherStepsReadsAPeripheralAndLetsTheAnswerThrough) {
    board.send("/DigitalOut/new LED1 led");
    ASSERT_EQ(board.answer(), "led");
    board.send("/led/write 1");
    ASSERT_EQ(board.answer(), "");

    ASSERT_TRUE(gdb.start(script_start(address) +
                          "break kestrevane::Base::rpc\n" + gdb.marker("armed") + "\n"
                          "continue\n"
                          "bt\n"
                          // LED1 is P1.18: its bit in FIO1DIR, read through the board model
                          "printf \"FIO1DIR bit 18: %#x\\n\", *(unsigned int*)0x2009C020 & 0x40000\n"
                          "printf \"pc before the step: %#x\\n\", $pc\n"
                          "stepi\n"
                          "printf \"pc after the step: %#x\\n\", $pc\n" +
                          gdb.marker("held") + "\n" + gdb.hold("go") + "\n"
                          "delete\n" + gdb.marker("continuing") + "\n"
                          "continue\n"
                          "printf \"interrupted at %#x\\n\", $pc\n"
                          "detach\n"));
    // The breakpoint stands before the line arrives; the CPU, held or running, takes it in.
    ASSERT_TRUE(gdb.reached("armed"));
    board.send("/led/read");
    ASSERT_TRUE(gdb.reached("held"));
    // gdb holds the CPU in the dispatcher: the probe answers and the console takes a line in.
    EXPECT_EQ(board.probe("level LED1"), "1");
    board.send("/led/read");
    gdb.release("go");
    ASSERT_TRUE(gdb.reached("continuing"));
    EXPECT_EQ(board.answer(), "1") << "the answer arrives once gdb lets the CPU go on";
    EXPECT_EQ(board.answer(), "1") << "the line typed while gdb held the CPU";
    gdb.interrupt();
    EXPECT_EQ(gdb.exit_status(), 0) << gdb.output();

    const std::string out = gdb.output();
    // The dispatcher is also inlined into the command loop: the breakpoint has two locations.
    EXPECT_TRUE(std::regex_search(out, std::regex("Breakpoint 1(\\.[0-9])?, kestrevane::Base::rpc .*method=0x[0-9a-f]+ \"read\""))) << out;
    // Through the command loop: the dispatcher's entry, then main.
    EXPECT_TRUE(std::regex_search(out, std::regex("#1 .*kestrevane::rpc .*line=0x[0-9a-f]+ \"/led/read\\\\n\""))) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("#2 .*main \\(\\)"))) << out;
    EXPECT_TRUE(contains(out, "FIO1DIR bit 18: 0x40000")) << out;
    std::smatch before;
    std::smatch after;
    ASSERT_TRUE(std::regex_search(out, before, std::regex("pc before the step: (0x[0-9a-f]+)"))) << out;
    ASSERT_TRUE(std::regex_search(out, after, std::regex("pc after the step: (0x[0-9a-f]+)"))) << out;
    EXPECT_NE(before[1], after[1]) << "one instruction on";
    EXPECT_TRUE(contains(out, "received signal SIGINT")) << out;
    EXPECT_TRUE(contains(out, "[Inferior 1 (Remote target) detached]")) << out;

    board.send("/led/read");
    EXPECT_EQ(board.answer(), "1") << "the board runs on after gdb has gone";
}

TEST_F(GdbSessionTest, WhatTheFirmwareSentBeforeAStopArrivesWhileGdbHoldsTheCpu) {
    board.send("/DigitalOut/new LED1 led");
    ASSERT_EQ(board.answer(), "led");
    // kestrevane::rpc: once a line.
    ASSERT_TRUE(gdb.start(script_start(address) + "break kestrevane::rpc\n" + gdb.marker("armed") +
                          "\ncontinue\ncontinue\n" + gdb.marker("held") + "\n" + gdb.hold("go") +
                          "\ndelete\ncontinue\ndetach\n"));
    ASSERT_TRUE(gdb.reached("armed"));
    // Both lines at once: the firmware answers the first and goes straight on to the second,
    // never waiting for input in between, and stops in the dispatcher.
    board.send_raw("/led/read\n/led/read\n");
    ASSERT_TRUE(gdb.reached("held"));
    EXPECT_EQ(board.answer(), "0") << "the first answer, sent before the second stop";
    gdb.release("go");
    EXPECT_EQ(board.answer(), "0");
    gdb.interrupt();
    EXPECT_EQ(gdb.exit_status(), 0) << gdb.output();
}

TEST_F(GdbSessionTest, AFatalStopReachesGdbAsTheProgramsExit) {
    ASSERT_TRUE(gdb.start(script_start(address) + gdb.marker("attached") + "\ncontinue\n"));
    ASSERT_TRUE(gdb.reached("attached"));
    board.send("/Serial/new p14 p13 bad");  // pins of no UART: the fatal stop, status 1
    EXPECT_EQ(gdb.exit_status(), 0) << gdb.output();
    EXPECT_TRUE(contains(gdb.output(), "[Inferior 1 (Remote target) exited with code 01]")) << gdb.output();
    EXPECT_EQ(board.exit_status(), 1);
}

}  // namespace
}  // namespace kestrevane::testing
