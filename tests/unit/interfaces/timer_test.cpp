/*
 * Checks Timer through commands and, for exact arithmetic, through a subclass that sets the stored
 * total and moves the start back, so that long intervals need no waiting. The total is a signed
 * 32-bit count of microseconds, to which stop() adds the running interval. The clock moves during
 * the calls themselves, so running cases cannot expect one exact value. They enclose the operation
 * between two ticker readings and accept the planned time plus at most the length of that window.
 */
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "hal/us_ticker_api.h"
#include "interfaces/Timer.h"
#include "tests/unit/interfaces/interfaces_fixture.h"

namespace kestrevane::testing {
namespace {

// A Timer whose state a case can set: a total, and a start that lies a given time back.
class SettableTimer : public Timer {
public:
    SettableTimer() : Timer(nullptr) {}
    void set_total(int32_t microseconds) { _accumulated = microseconds; }
    // Call it after start(), which sets the start to the current time. The subtraction is unsigned
    // and may wrap below zero.
    void move_start_back(uint32_t microseconds) { _started_at -= microseconds; }
    uint32_t started_at() const { return _started_at; }
};

// The ticker's values before and after an operation bound the values it read in between,
// whatever the clock does.
struct Window {
    uint32_t from;
    uint32_t to;
    // Unsigned subtraction gives the right length even if the ticker wraps between the two
    // readings.
    uint32_t length() const { return to - from; }
};

template <class Operation>
Window around(Operation operation) {
    Window w;
    w.from = us_ticker_read();
    operation();
    w.to = us_ticker_read();
    return w;
}

// Seventeen significant digits show the rounding of the float, in the form the read command
// answers: 0.001999 becomes 0.0019990000873804092.
std::string as_result(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", static_cast<double>(value));
    return text;
}

using TimerTest = InterfacesTest;

TEST_F(TimerTest, NewTimerIsStoppedAtZero) {
    ASSERT_EQ(call("/Timer/new t"), "t");
    us_ticker_read();  // time passes
    EXPECT_EQ(call("/t/read_us"), "0");
    EXPECT_EQ(call("/t/read_ms"), "0");
    EXPECT_EQ(call("/t/read"), "0");
    EXPECT_EQ(call("/t/stop"), "");
    EXPECT_EQ(call("/t/read_us"), "0");
}

TEST_F(TimerTest, ReadsConvertTheTotal) {
    struct Case {
        int32_t total;
        const char* read;
        int read_ms;
    };
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, so read() starts from
    // 16777216. read_ms() does not go through float and still gives 2147483 at the top of the
    // range.
    const Case cases[] = {
        {0, "0", 0},
        {999, "0.00099900003988295794", 0},
        {1999, "0.0019990000873804092", 1},
        {250000, "0.25", 250},
        {1234567, "1.2345670461654663", 1234},
        {1500000, "1.5", 1500},
        {16777217, "16.777215957641602", 16777},  // rounded to the float grid first
        {2147483647, "2147.483642578125", 2147483},
        {-1999, "-0.0019990000873804092", -1},  // truncates toward zero
        {std::numeric_limits<int32_t>::min(), "-2147.483642578125", -2147483},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        SettableTimer t;
        t.set_total(c.total);
        EXPECT_EQ(t.read_us(), c.total);
        EXPECT_EQ(t.read_ms(), c.read_ms);
        EXPECT_EQ(as_result(t.read()), c.read);
    }
}

TEST_F(TimerTest, StopAddsTheRunningInterval) {
    SettableTimer t;
    t.set_total(500);
    const Window w = around([&] {
        t.start();
        t.move_start_back(1000);
        t.stop();
    });
    // The stored 500 and the 1000 by which the start was moved make the lower bound; the time the
    // calls took can only add to it.
    EXPECT_GE(t.read_us(), 1500);
    EXPECT_LE(t.read_us(), 1500 + static_cast<int>(w.length()));
    const int total = t.read_us();
    t.stop();  // stopping a stopped timer adds nothing
    EXPECT_EQ(t.read_us(), total);
}

TEST_F(TimerTest, IntervalsAccumulateAndARestartDropsTheCurrentOne) {
    SettableTimer t;
    const Window w = around([&] {
        t.start();
        t.move_start_back(1000);
        t.stop();
        t.start();
        t.move_start_back(2000);
        t.stop();
    });
    // The intervals of 1000 and 2000 must both be in the total.
    EXPECT_GE(t.read_us(), 3000);
    EXPECT_LE(t.read_us(), 3000 + static_cast<int>(w.length()));

    SettableTimer restarted;
    const Window v = around([&] {
        restarted.start();
        restarted.move_start_back(100000);
        restarted.start();  // a new interval from now: the 100 ms are dropped
        restarted.stop();
    });
    EXPECT_LE(restarted.read_us(), static_cast<int>(v.length()));
    // In a window of 100 ms or more, the dropped interval could still be in the total and pass the
    // check above.
    ASSERT_LT(v.length(), 100000u);
}

TEST_F(TimerTest, ResetClearsTheTotalAndKeepsTheState) {
    SettableTimer running;
    running.set_total(5000);
    running.start();
    running.move_start_back(3000);
    const Window w = around([&] { running.reset(); });
    running.move_start_back(100);
    const Window v = around([&] { running.stop(); });
    // Only the time since the reset counts, and the timer was still running.
    EXPECT_GE(running.read_us(), 100);
    // The reset happened no earlier than w.from and the stop no later than v.to, so the two
    // windows together bound the interval.
    EXPECT_LE(running.read_us(), 100 + static_cast<int>(v.to - w.from));

    SettableTimer stopped;
    stopped.set_total(5000);
    stopped.reset();
    us_ticker_read();
    EXPECT_EQ(stopped.read_us(), 0);
}

TEST_F(TimerTest, RunningIntervalIsRightAcrossATickerWrap) {
    SettableTimer t;
    t.start();
    // A start 1000 us before the ticker's zero: numerically above every later reading.
    t.move_start_back(t.started_at() + 1000);
    // Subtracting started_at + 1000 from started_at leaves -1000, which is 2^32 - 1000 as an
    // unsigned value.
    ASSERT_EQ(t.started_at(), 0xFFFFFFFFu - 999u);
    const Window v = around([&] { t.stop(); });
    // With the start 1000 before zero, the interval is the ticker's value at the stop plus 1000.
    EXPECT_GE(static_cast<uint32_t>(t.read_us()), 1000 + v.from);
    EXPECT_LE(static_cast<uint32_t>(t.read_us()), 1000 + v.to);
}

TEST_F(TimerTest, TotalWrapsToNegativeBeyondTheSignedRange) {
    SettableTimer t;
    t.set_total(std::numeric_limits<int32_t>::max() - 10);
    t.start();
    t.move_start_back(1000);
    // Read while running, so the sum of total and current interval has to wrap in the same way as
    // the one stop() stores.
    const int running_total = t.read_us();
    t.stop();
    EXPECT_LT(running_total, 0);
    EXPECT_LT(t.read_us(), 0);
    // Ten steps reach the maximum, one more wraps to the minimum, and 989 of the 1000 remain.
    EXPECT_GE(t.read_us(), std::numeric_limits<int32_t>::min() + 989);
    EXPECT_LT(t.read_ms(), 0);
    EXPECT_LT(t.read(), 0.0f);
}

TEST_F(TimerTest, CommandsDriveTheStopwatch) {
    ASSERT_EQ(call("/Timer/new t"), "t");
    EXPECT_EQ(call("/t/start"), "");
    for (int i = 0; i < 100; ++i) us_ticker_read();  // let the clock move
    EXPECT_EQ(call("/t/stop"), "");
    const int total = std::stoi(call("/t/read_us"));
    EXPECT_GT(total, 0);
    EXPECT_EQ(call("/t/read_us"), std::to_string(total));  // stopped: it stays
    EXPECT_EQ(call("/t/reset"), "");
    EXPECT_EQ(call("/t/read_us"), "0");
}

}  // namespace
}  // namespace kestrevane::testing
