// DHCSR.C_DEBUGEN on the real image: a debugger that connected and left keeps it set (as on the
// chip until a power-on reset), so the fatal stop's semihosting breakpoint, with nobody left to
// take it, halts the core in Debug state instead of blinking the LEDs.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/unit/tools/emu/emulated_image.h"
#include "tools/image/firmware_file.h"

namespace kestrevane::testing {
namespace {

TEST(DebugStateTest, AFatalStopAfterADebuggerLeftHaltsInDebugState) {
    const std::string path = KV_SMALL_STACK_IMAGE;
    if (path.empty()) GTEST_SKIP() << "this tree builds no firmware image";
    std::vector<uint8_t> image;
    ASSERT_EQ(image::read_image(path, image), "") << path;
    for (bool debugger_came : {false, true}) {
        sim::BoardOptions on_its_own;
        on_its_own.debugger_attached = false;  // no debug host takes semihosting (--no-debugger)
        sim::Board board(on_its_own);
        emu::Emulator emulator(board);
        ASSERT_EQ(emulator.load(image), "");
        emu::DebugTarget& target = emulator.attach_debugger();
        std::thread cpu([&] { emulator.run(); });
        if (debugger_came) {
            target.attach();
            target.detach();
        }
        ASSERT_TRUE(probe_until(board, "uart 0 baud", "115")) << "start-up";
        const std::string overflow = "/Serial/new p9 p10 s\n";  // deeper than this image's stack
        board.console_input(reinterpret_cast<const uint8_t*>(overflow.data()), overflow.size());
        EXPECT_TRUE(probe_until(board, "state", debugger_came ? "debug halt" : "blinking")) << debugger_came;
        board.halt(0, "");
        cpu.join();
    }
}

}  // namespace
}  // namespace kestrevane::testing
