/*
 * Checks the PWM calls by the ticks the board model ends up with and by the duty cycle read back.
 * The channels share one period and keep a pulse each, both at 24 ticks per microsecond, so a call
 * on one channel can change what another reads. Tests set values first, then let board time pass
 * before they look at the ticks.
 */
#include <cstdio>
#include <functional>

#include "tests/unit/targets/lpc1768/lpc1768_fixture.h"
#include "hal/pwmout_api.h"

namespace kestrevane::testing {
namespace {

class PwmTest : public HardwareLayerTest {
protected:
    // Ticks of "pwm": [0] the shared period, [n] channel n's pulse, once the period under way
    // (20 ms at most here) has ended: latched values take effect at its end.
    std::vector<unsigned long> pwm() {
        // 40000 us is twice the 20 ms period, so at least one period end falls inside the wait.
        probe("time advance 40000");
        return probe_numbers("pwm");
    }
};

struct PwmCase {
    const char* calls;
    std::function<void(uint8_t)> apply;
    unsigned long period;
    unsigned long pulse;
    const char* read;
};

TEST_F(PwmTest, WorkedValuesOnAFreshChannel) {
    // 20 ms is 20000 * 24 = 480000 ticks. Full duty is stored as 480001, one past the period, so
    // the pulse's match never comes before the period restarts. A 30 ms pulse keeps its 720000
    // ticks, and only the read is limited to 1. 7899 us instead of 7900 shows that the float's
    // fraction of a microsecond is dropped, not rounded.
    const PwmCase cases[] = {
        {"none", [](uint8_t) {}, 480000, 0, "0"},
        {"write 0.5", [](uint8_t c) { pwmout_write(c, 0.5f); }, 480000, 240000, "0.5"},
        {"write 1", [](uint8_t c) { pwmout_write(c, 1.0f); }, 480000, 480001, "1"},
        {"write 2", [](uint8_t c) { pwmout_write(c, 2.0f); }, 480000, 480001, "1"},
        {"write -1", [](uint8_t c) { pwmout_write(c, -1.0f); }, 480000, 0, "0"},
        {"write 0.1", [](uint8_t c) { pwmout_write(c, 0.1f); }, 480000, 48000, "0.10000000149011612"},
        {"pulsewidth_ms 1", [](uint8_t c) { pwmout_pulsewidth_ms(c, 1); }, 480000, 24000, "0.05000000074505806"},
        {"pulsewidth 0.001", [](uint8_t c) { pwmout_pulsewidth(c, 0.001f); }, 480000, 24000, "0.05000000074505806"},
        {"pulsewidth_ms 20", [](uint8_t c) { pwmout_pulsewidth_ms(c, 20); }, 480000, 480001, "1"},
        {"pulsewidth_ms 30", [](uint8_t c) { pwmout_pulsewidth_ms(c, 30); }, 480000, 720000, "1"},
        {"write 0.5, period_ms 10",
         [](uint8_t c) {
             pwmout_write(c, 0.5f);
             pwmout_period_ms(c, 10);
         },
         240000, 120000, "0.5"},
        {"period 0.0079 (7899 us)", [](uint8_t c) { pwmout_period(c, 0.0079f); }, 7899 * 24, 0, "0"},
    };
    for (const PwmCase& c : cases) {
        // The board is shared by all cases, so init must undo the case before: the last one
        // expects pulse 0 right after a case that left 120000.
        const uint8_t channel = pwmout_init(LED1);
        ASSERT_EQ(channel, 1);
        c.apply(channel);
        const std::vector<unsigned long> ticks = pwm();
        // The period and six channels; the assert stops the test before a short answer is indexed.
        ASSERT_EQ(ticks.size(), 7u) << c.calls;
        EXPECT_EQ(ticks[0], c.period) << c.calls;
        EXPECT_EQ(ticks[1], c.pulse) << c.calls;
        EXPECT_EQ(printed(pwmout_read(channel)), c.read) << c.calls;
    }
}

TEST_F(PwmTest, PinsGiveTheirChannels) {
    const struct {
        PinName pin;
        const char* text;
        uint8_t channel;
    } pins[] = {{LED1, "LED1", 1}, {p26, "p26", 1}, {LED2, "LED2", 2},   {p25, "p25", 2},   {P3_25, "P3_25", 2},
                {LED3, "LED3", 3}, {p24, "p24", 3}, {P3_26, "P3_26", 3}, {LED4, "LED4", 4}, {p23, "p23", 4},
                {P1_24, "P1_24", 5}, {p22, "p22", 5}, {P1_26, "P1_26", 6}, {p21, "p21", 6}};
    for (const auto& pin : pins) {
        EXPECT_EQ(pwmout_init(pin.pin), pin.channel) << pin.text;
        EXPECT_EQ(probe(std::string("function ") + pin.text), "pwm1." + std::to_string(pin.channel));
    }
}

TEST_F(PwmTest, APeriodChangeKeepsOnlyTheCallersDutyCycle) {
    const uint8_t first = pwmout_init(LED1);
    const uint8_t second = pwmout_init(p22);
    pwmout_write(first, 0.5f);
    pwmout_write(second, 0.5f);
    pwmout_period_ms(second, 10);

    const std::vector<unsigned long> ticks = pwm();
    EXPECT_EQ(ticks[0], 240000u);
    // The pulse stays at 240000 ticks, which now fills the whole 240000-tick period, so this
    // channel reads 1.
    EXPECT_EQ(ticks[first], 240000u);
    EXPECT_EQ(ticks[second], 120000u);
    EXPECT_EQ(pwmout_read(first), 1.0f);
    EXPECT_EQ(pwmout_read(second), 0.5f);
}

TEST_F(PwmTest, ANewChannelRestartsTheSharedPeriodAtTwentyMilliseconds) {
    const uint8_t first = pwmout_init(LED1);
    pwmout_period_ms(first, 10);
    pwmout_write(first, 0.5f);
    pwmout_init(LED2);
    EXPECT_EQ(pwm()[0], 480000u);
    // The pulse keeps its 120000 ticks while the period returns to 480000: 120000 / 480000 = 0.25.
    EXPECT_EQ(pwmout_read(first), 0.25f);
}

TEST_F(PwmTest, ChannelOfNcTouchesNothingAndReadsZero) {
    const uint8_t channel = pwmout_init(LED1);
    pwmout_write(channel, 0.25f);
    const std::vector<unsigned long> before = pwm();

    ASSERT_EQ(pwmout_init(NC), 255);
    pwmout_write(255, 0.5f);
    pwmout_period(255, 0.001f);
    pwmout_period_ms(255, 1);
    pwmout_period_us(255, 1);
    pwmout_pulsewidth(255, 0.001f);
    pwmout_pulsewidth_ms(255, 1);
    pwmout_pulsewidth_us(255, 1);
    EXPECT_EQ(pwmout_read(255), 0.0f);
    // Comparing the whole list also catches a change to the shared period or to another channel.
    EXPECT_EQ(pwm(), before);
}

TEST_F(PwmTest, OutOfRangeTimesStayDefined) {
    // Overflowing products and NaN must not reach undefined conversions (the sanitizer build checks).
    const uint8_t channel = pwmout_init(LED1);
    pwmout_period(channel, 1e30f);
    pwmout_period(channel, -1e30f);
    pwmout_pulsewidth(channel, __builtin_nanf(""));
    pwmout_period_ms(channel, 2147483647);
    pwmout_pulsewidth_ms(channel, -2147483647 - 1);
    pwmout_period_us(channel, 0);
    // The last period call decides: 0 us gives 0 ticks, whatever the earlier calls stored.
    EXPECT_EQ(pwm()[0], 0u);
    pwmout_write(channel, 0.5f);
    EXPECT_EQ(pwmout_read(channel), 1.0f);
}

}  // namespace
}  // namespace kestrevane::testing
