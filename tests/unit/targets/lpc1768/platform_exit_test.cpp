#include <thread>

#include "tests/unit/targets/lpc1768/lpc1768_fixture.h"
#include "hal/platform_exit.h"

namespace kestrevane::testing {
namespace {

TEST_F(HardwareLayerTest, ExitWithADebuggerEndsWithItsStatus) {
    EXPECT_EXIT(platform_exit(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(platform_exit(1), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(platform_exit(3), ::testing::ExitedWithCode(1), "");
}

TEST_F(HardwareLayerTest, FatalPrintsTheMessageWithoutLineEndAndEndsWithOne) {
    EXPECT_EXIT(platform_fatal("no line end"), ::testing::ExitedWithCode(1), "^no line end$");
}

class NoDebuggerTest : public HardwareLayerTest {
protected:
    sim::BoardOptions options() const override {
        sim::BoardOptions options;
        options.debugger_attached = false;
        return options;
    }

    // 1 while LED1 and LED4 are lit against LED2 and LED3, 0 for the opposite, -1 in between.
    int led_phase() {
        const std::string outer = probe("level LED1") + probe("level LED4");
        const std::string inner = probe("level LED2") + probe("level LED3");
        if (outer == "11" && inner == "00") return 1;
        if (outer == "00" && inner == "11") return 0;
        return -1;
    }
};

// Without a debugger the semihosting breakpoint would fault: the stop must skip it and go on to
// blink the LEDs in their two phases, forever.
TEST_F(NoDebuggerTest, ExitBlinksTheLedsInTwoPhases) {
    EXPECT_EXIT(
        {
            std::thread([] { platform_exit(1); }).detach();
            // Bounded by the board's own (virtual) time, which only the blinking thread advances.
            const long give_up_at = probe_number("time") + 2000000;
            int changes = 0;
            for (int last = -1; changes < 4 && probe_number("time") < give_up_at;) {
                const int phase = led_phase();
                if (phase != -1 && phase != last) {
                    ++changes;
                    last = phase;
                }
            }
            _exit(changes == 4 ? 42 : 1);
        },
        ::testing::ExitedWithCode(42), "");
}

}  // namespace
}  // namespace kestrevane::testing
