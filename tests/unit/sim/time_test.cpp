/*
 * Uses TIMER3 to check how the board's time passes. On the virtual clock, reading the counter is
 * what moves time on, a microsecond per read, so the tests count their own reads to predict both
 * the timer value and the probe's time.
 */
#include "tests/unit/sim/sim_fixture.h"

namespace kestrevane::testing {
namespace {

class TimeTest : public BoardModelTest {
protected:
    void SetUp() override {
        clock_at_96mhz();  // TIMER3 at PCLK = 24 MHz
        power_on(PCONP_PCTIM3);
    }
    // Not a passive look: each call also costs a microsecond of virtual time.
    uint32_t count() { return r32(TIMER3_BASE + TIMER_TC); }
};

TEST_F(TimeTest, VirtualTimeStepsOneMicrosecondPerCounterRead) {
    EXPECT_EQ(probe("time"), "0");
    w32(TIMER3_BASE + TIMER_PR, 23);
    w32(TIMER3_BASE + TIMER_TCR, TIMER_TCR_CEN);
    uint32_t first = count();
    EXPECT_EQ(count(), first + 1);
    EXPECT_EQ(count(), first + 2);
    EXPECT_EQ(probe("time"), "3");
    for (int i = 0; i < 1000; ++i) r32(SC_BASE + SC_PCONP);
    EXPECT_EQ(probe("time"), "3") << "other reads take no time";
}

TEST_F(TimeTest, CounterScalesWithThePrescaler) {
    // Eight microseconds are 192 PCLK ticks at 24 MHz, divided by PR + 1: 192 / 24 = 8, 192 / 3 =
    // 64, 192 / 192 = 1.
    struct Case {
        uint32_t prescale;
        uint32_t ticks_per_us_times_8;
    } cases[] = {{23, 8}, {0, 192}, {2, 64}, {191, 1}};
    for (const Case& c : cases) {
        w32(TIMER3_BASE + TIMER_TCR, TIMER_TCR_CRST);
        w32(TIMER3_BASE + TIMER_PR, c.prescale);
        w32(TIMER3_BASE + TIMER_TCR, TIMER_TCR_CEN);
        for (int i = 0; i < 7; ++i) count();
        EXPECT_EQ(count(), c.ticks_per_us_times_8) << "PR " << c.prescale << ": 8 reads, 8 us";
    }
}

TEST_F(TimeTest, StoppedOrResetCounterHolds) {
    w32(TIMER3_BASE + TIMER_PR, 23);
    EXPECT_EQ(count(), 0u) << "not started";
    w32(TIMER3_BASE + TIMER_TCR, TIMER_TCR_CEN);
    count();
    uint32_t running = count();
    EXPECT_GT(running, 0u);
    w32(TIMER3_BASE + TIMER_TCR, 0);
    EXPECT_EQ(count(), running);
    EXPECT_EQ(count(), running);
    // Reset wins over enable: the counter stays at 0 with both bits set.
    w32(TIMER3_BASE + TIMER_TCR, TIMER_TCR_CEN | TIMER_TCR_CRST);
    EXPECT_EQ(count(), 0u);
}

TEST_F(TimeTest, TimeSurvivesASwitchToTheHostClock) {
    w32(TIMER3_BASE + TIMER_TCR, TIMER_TCR_CEN);
    for (int i = 0; i < 500; ++i) count();
    board.configure({false, true});
    // Just a lower bound, since host time runs on after the 500 reads.
    EXPECT_GE(std::stoul(probe("time")), 500u);
}

}  // namespace
}  // namespace kestrevane::testing
