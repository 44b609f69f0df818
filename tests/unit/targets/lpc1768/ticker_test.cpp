#include "tests/unit/targets/lpc1768/lpc1768_fixture.h"
#include "hal/us_ticker_api.h"
#include "hal/wait_api.h"

namespace kestrevane::testing {
namespace {

TEST_F(HardwareLayerTest, TickerStartsFromZeroAtFirstUseAndCountsMicroseconds) {
    const long board_before = probe_number("time");
    const uint32_t first = us_ticker_read();
    wait_us(20000);
    const uint32_t last = us_ticker_read();
    const long board_after = probe_number("time");

    // Started at the first read: nowhere near the board's own count unless that is small too.
    EXPECT_LE(first, static_cast<uint32_t>(board_after - board_before));
    // One tick per microsecond of board time, not one per timer clock.
    EXPECT_GE(last - first, 20000u);
    EXPECT_LE(last - first, static_cast<uint32_t>(board_after - board_before));
}

TEST_F(HardwareLayerTest, WaitsLastAtLeastTheirTime) {
    const struct {
        const char* call;
        void (*wait)(int);
        int amount;
        uint32_t at_least_us;
    } waits[] = {{"wait_us 30", wait_us, 30, 30}, {"wait_us 2000", wait_us, 2000, 2000},
                 {"wait_ms 2", wait_ms, 2, 2000}, {"wait_ms 40", wait_ms, 40, 40000}};
    for (const auto& w : waits) {
        const uint32_t start = us_ticker_read();
        w.wait(w.amount);
        EXPECT_GE(us_ticker_read() - start, w.at_least_us) << w.call;
    }
}

TEST_F(HardwareLayerTest, WaitsOfNoTimeReturnAtOnce) {
    // A negative time would otherwise count as some 71 minutes of unsigned microseconds.
    const uint32_t start = us_ticker_read();
    wait_us(0);
    wait_us(-1);
    wait_ms(0);
    wait_ms(-5);
    EXPECT_LT(us_ticker_read() - start, 1000u);
}

}  // namespace
}  // namespace kestrevane::testing
