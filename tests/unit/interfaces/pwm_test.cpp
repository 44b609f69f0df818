/*
 * Sends commands to PwmOut objects and compares the match registers the board reports, counted in
 * ticks of 24 MHz, so 24 ticks make one microsecond. All channels share one period, while each has
 * its own width in ticks. The duty cycle an object reads is the ratio of the two, so a period set
 * through one object, or by creating another, changes what the rest read. Register values are
 * taken through match(), which lets time pass first so that latched values are in effect.
 */
#include <sstream>
#include <string>
#include <vector>

#include "interfaces/PwmOut.h"
#include "tests/unit/interfaces/interfaces_fixture.h"

namespace kestrevane::testing {
namespace {

constexpr long kTwentyMsTicks = 480000;  // 20 ms at 24 MHz

class PwmTest : public InterfacesTest {
protected:
    // The shared period (match register 0) and the match register of each channel 1..6.
    struct Match {
        long period = -1;
        // Indexed by channel number; element 0 is unused.
        long channel[7] = {};
    };
    // In effect once the period under way (20 ms at most here) has ended: latched values take
    // effect at its end.
    Match match() {
        probe("time advance 40000");
        std::istringstream answer(probe("pwm"));
        Match m;
        // The answer starts with the period, followed by the six widths in channel order. A
        // missing or non-numeric field sets the stream's fail state, which the check below
        // reports.
        answer >> m.period;
        for (int n = 1; n <= 6; ++n) answer >> m.channel[n];
        EXPECT_FALSE(answer.fail()) << "pwm probe answered: " << answer.str();
        return m;
    }
};

TEST_F(PwmTest, NewObjectRunsTwentyMillisecondsAtZeroWidth) {
    ASSERT_EQ(call("/PwmOut/new LED1 dim"), "dim");
    EXPECT_EQ(probe("function LED1"), "pwm1.1");
    const Match m = match();
    EXPECT_EQ(m.period, kTwentyMsTicks);
    EXPECT_EQ(m.channel[1], 0);
    EXPECT_EQ(call("/dim/read"), "0");
}

TEST_F(PwmTest, WorkedValuesOnAFreshObject) {
    struct Case {
        std::vector<std::string> commands;
        long period;
        long width;
        const char* read;
    };
    // A width equal to the period is stored one tick longer, 480001 instead of 480000. A longer
    // pulse keeps its ticks, as 30 ms gives 720000, but reads as 1. A period change keeps the duty
    // cycle: 0.5 of 480000 becomes 120000 of 240000.
    const Case cases[] = {
        {{"write 0.5"}, kTwentyMsTicks, 240000, "0.5"},
        {{"write 1"}, kTwentyMsTicks, 480001, "1"},
        {{"write 2"}, kTwentyMsTicks, 480001, "1"},
        {{"write -1"}, kTwentyMsTicks, 0, "0"},
        {{"write 0.1"}, kTwentyMsTicks, 48000, "0.10000000149011612"},
        {{"pulsewidth_ms 1"}, kTwentyMsTicks, 24000, "0.05000000074505806"},
        {{"pulsewidth 0.001"}, kTwentyMsTicks, 24000, "0.05000000074505806"},
        {{"pulsewidth_ms 20"}, kTwentyMsTicks, 480001, "1"},
        {{"pulsewidth_ms 30"}, kTwentyMsTicks, 720000, "1"},
        {{"write 0.5", "period_ms 10"}, 240000, 120000, "0.5"},
        {{"write 0.25", "period 0.04"}, 960000, 240000, "0.25"},
        {{"period 0.0079"}, 7899 * 24, 0, "0"},  // 7899 us: single-precision truncation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands.back());
        // Creation also sets the width back to zero, so no row depends on the one before it; the
        // last row expects width 0 for this reason.
        ASSERT_EQ(call("/PwmOut/new p26 pwm"), "pwm");  // channel 1, fresh period
        for (const std::string& command : c.commands) EXPECT_EQ(call("/pwm/" + command), "");
        const Match m = match();
        EXPECT_EQ(m.period, c.period);
        EXPECT_EQ(m.channel[1], c.width);
        EXPECT_EQ(call("/pwm/read"), c.read);
        call("/pwm/delete");
    }
}

TEST_F(PwmTest, PeriodChangeRescalesOnlyTheCallingChannel) {
    ASSERT_EQ(call("/PwmOut/new p21 first"), "first");    // channel 6
    ASSERT_EQ(call("/PwmOut/new p22 second"), "second");  // channel 5
    call("/first/write 0.5");
    call("/second/write 0.25");
    // Before this call the widths are 240000 and 120000 ticks of 480000. Halving the period halves
    // only the width of second, to 60000.
    call("/second/period_ms 10");
    const Match m = match();
    EXPECT_EQ(m.period, 240000);
    EXPECT_EQ(m.channel[6], 240000);  // kept its ticks: now the whole period
    EXPECT_EQ(m.channel[5], 60000);   // kept its duty cycle
    EXPECT_EQ(call("/first/read"), "1");
    EXPECT_EQ(call("/second/read"), "0.25");
}

TEST_F(PwmTest, EveryNewObjectRestartsTheSharedPeriod) {
    ASSERT_EQ(call("/PwmOut/new LED2 a"), "a");
    call("/a/period_ms 10");
    call("/a/pulsewidth_ms 5");
    EXPECT_EQ(call("/a/read"), "0.5");
    // Creating b puts the period back to 480000 ticks, while a keeps its 5 ms, 120000 ticks, so
    // its duty cycle drops from 0.5 to 0.25.
    ASSERT_EQ(call("/PwmOut/new LED3 b"), "b");
    const Match m = match();
    EXPECT_EQ(m.period, kTwentyMsTicks);
    EXPECT_EQ(m.channel[2], 120000);
    EXPECT_EQ(call("/a/read"), "0.25");
}

TEST_F(PwmTest, PinsOfOneChannelShareItsWidth) {
    ASSERT_EQ(call("/PwmOut/new LED1 led"), "led");
    ASSERT_EQ(call("/PwmOut/new p26 pin"), "pin");
    // Written after both objects exist, because creating the second one clears the width of the
    // channel they share.
    call("/led/write 0.75");
    EXPECT_EQ(call("/pin/read"), "0.75");
    EXPECT_EQ(match().channel[1], 360000);
}

TEST_F(PwmTest, ObjectWithoutAPinChangesNothing) {
    ASSERT_EQ(call("/PwmOut/new p23 real"), "real");  // channel 4
    // Gives channel 4 a width of 240000 ticks, so that a stray write or rescale by the object
    // without a pin would show.
    call("/real/write 0.5");
    PwmOut nothing(NC);
    const Match before = match();
    nothing.write(1.0f);
    nothing.period_ms(5);
    nothing.period(0.5f);
    nothing.pulsewidth_ms(3);
    nothing.pulsewidth(0.002f);
    EXPECT_EQ(nothing.read(), 0.0f);
    const Match after = match();
    EXPECT_EQ(after.period, before.period);
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(after.channel[n], before.channel[n]) << "channel " << n;
}

}  // namespace
}  // namespace kestrevane::testing
