/*
 * Drives the board model's A/D converter, D/A converter and PWM1 through their registers, as
 * firmware would, and checks the outcome in registers and in the text answers of probe. The analog
 * tests put a voltage on a pin, start a conversion and poll for its end. The PWM tests move
 * simulated time by exact ticks to find when a written match value starts to count: in PWM mode
 * its latch bit must be set and then the counter must meet MR0, while outside PWM mode it applies
 * at once.
 */
#include "tests/unit/sim/sim_fixture.h"

namespace kestrevane::testing {
namespace {

class AnalogTest : public BoardModelTest {
protected:
    // The converter's power bit is off after reset, and touching its registers in that state halts
    // the model.
    void SetUp() override { power_on(PCONP_PCADC); }
    // AD0.5 on P1.31 (p20).
    uint32_t convert() {
        // Bit 5 selects channel 5. CLKDIV stays 0, which is allowed here because the 1 MHz
        // peripheral clock is far below the converter's 13 MHz limit.
        w32(ADC_BASE + AD0CR, (1u << 5) | AD0CR_PDN | AD0CR_START_NOW);
        uint32_t result = 0;
        int reads = 0;
        do {
            // The counter goes up only after a read without DONE, so a result on the very first
            // read leaves it at 0 and fails the check below. The bound of 100 keeps a conversion
            // that never ends from hanging the test.
            result = r32(ADC_BASE + AD0GDR);
        } while (!(result & ADDR_DONE) && ++reads < 100);
        EXPECT_GT(reads, 0) << "a conversion takes some reads";
        EXPECT_EQ((result & AD0GDR_CHN_MASK) >> AD0GDR_CHN_SHIFT, 5u);
        return (result & ADDR_RESULT_MASK) >> ADDR_RESULT_SHIFT;
    }
};

TEST_F(AnalogTest, ConversionReadsThePinsVoltage) {
    select_function(1, 31, FUNC_P1_31_AD0_5);
    select_mode(1, 31, PINMODE_NONE);
    struct Case {
        const char* volts;
        // 0.0008 V is about 0.99 of a step of 3.3 V / 4096, so 1 shows rounding where truncation
        // would give 0.
        uint32_t result;
    } cases[] = {{"0", 0}, {"3.3", 4095}, {"1.65", 2048}, {"0.0008", 1}};
    for (const Case& c : cases) {
        probe(std::string("voltage p20 ") + c.volts);
        EXPECT_EQ(convert(), c.result) << c.volts;
    }
    EXPECT_FALSE(r32(ADC_BASE + AD0GDR) & ADDR_DONE) << "reading the result clears DONE";
}

TEST_F(AnalogTest, PinWithoutItsAnalogFunctionGivesZero) {
    // Full-scale voltage, so a result of 0 can only come from the pin's function not being
    // selected.
    probe("voltage p20 3.3");
    EXPECT_EQ(convert(), 0u);
}

TEST_F(AnalogTest, DacValueIsTheRegistersTenBits) {
    EXPECT_EQ(probe("dac"), "0");
    // The 0x3F sets the six bits below the value field, and the answer of 511 shows that they stay
    // out of it.
    w32(DAC_BASE + DACR, (511u << DACR_VALUE_SHIFT) | 0x3F);
    EXPECT_EQ(probe("dac"), "511");
    select_function(0, 26, FUNC_P0_26_AOUT);
    EXPECT_EQ(probe("level p18"), "0") << "511 of 1024 is below half supply";
}

// PWM1 counts at PCLK = 1 MHz after reset (the 4 MHz oscillator / 4): a tick per microsecond.
class PwmTest : public BoardModelTest {
public:  // the case tables call the helpers
    void set_match(unsigned n, uint32_t ticks) { w32(PWM1_BASE + pwm_mr_offset(n), ticks); }
    void latch(uint32_t bits) { w32(PWM1_BASE + PWM_LER, bits); }
    void advance_us(unsigned us) { probe("time advance " + std::to_string(us)); }
    // Channel 1 on LED1 (P1.18) with period 100 and pulse 30, running in PWM mode from now.
    void run_at_100_ticks() {
        select_function(1, 18, FUNC_P1_18_PWM1_1);
        w32(PWM1_BASE + PWM_PCR, pcr_pwmena_bit(1));
        w32(PWM1_BASE + PWM_TCR, PWM_TCR_COUNTER_RESET);  // a plain timer: values apply at once
        set_match(0, 100);
        set_match(1, 30);
        w32(PWM1_BASE + PWM_TCR, PWM_TCR_COUNTER_ENABLE | PWM_TCR_PWM_ENABLE);
    }
};

TEST_F(PwmTest, MatchValuesTakeEffectAtTheMr0MatchOnceLatched) {
    // The counter starts with MR0 still 0, so the first latched values need no wait for a period's
    // end.
    w32(PWM1_BASE + PWM_TCR, PWM_TCR_COUNTER_ENABLE | PWM_TCR_PWM_ENABLE);
    set_match(0, 480000);
    set_match(1, 240000);
    set_match(6, 7);
    EXPECT_EQ(probe("pwm"), "0 0 0 0 0 0 0") << "not latched yet";
    latch(ler_bit(0) | ler_bit(1));
    EXPECT_EQ(probe("pwm"), "480000 240000 0 0 0 0 0") << "MR0 = 0 matches at once";
    EXPECT_EQ(r32(PWM1_BASE + PWM_LER), 0u) << "the bits clear as the values move";
    latch(ler_bit(6));
    EXPECT_EQ(r32(PWM1_BASE + PWM_LER), ler_bit(6)) << "waiting for the period's end";
    advance_us(479999);
    EXPECT_EQ(probe("pwm"), "480000 240000 0 0 0 0 0") << "a tick before the MR0 match";
    advance_us(1);
    EXPECT_EQ(probe("pwm"), "480000 240000 0 0 0 0 7");
    EXPECT_EQ(r32(PWM1_BASE + pwm_mr_offset(1)), 240000u);
}

TEST_F(PwmTest, ANewPulseReachesTheOutputAtTheNextPeriod) {
    run_at_100_ticks();
    advance_us(10);
    EXPECT_EQ(probe("level LED1"), "1");
    set_match(1, 5);
    latch(ler_bit(1));
    EXPECT_EQ(probe("level LED1"), "1") << "the period under way keeps its pulse";
    EXPECT_EQ(probe("pwm"), "100 30 0 0 0 0 0");
    advance_us(89);  // tick 99
    EXPECT_EQ(probe("pwm"), "100 30 0 0 0 0 0");
    // Tick 10 lies between the new pulse of 5 and the old one of 30, so the level tells which of
    // them is in force.
    advance_us(1 + 10);  // tick 10 of the next period
    EXPECT_EQ(probe("pwm"), "100 5 0 0 0 0 0");
    EXPECT_EQ(probe("level LED1"), "0") << "past the new pulse of 5";
}

TEST_F(PwmTest, WithoutItsLatchBitAWrittenValueNeverTakesEffect) {
    run_at_100_ticks();
    set_match(1, 90);
    latch(ler_bit(0));  // another value's bit
    advance_us(1000);
    EXPECT_EQ(probe("pwm"), "100 30 0 0 0 0 0");
    EXPECT_EQ(r32(PWM1_BASE + pwm_mr_offset(1)), 90u) << "the register reads what was written";
    latch(ler_bit(1));
    advance_us(100);
    EXPECT_EQ(probe("pwm"), "100 90 0 0 0 0 0");
}

TEST_F(PwmTest, ANewPeriodStartsFromTheMatchThatTookIt) {
    run_at_100_ticks();
    advance_us(50);
    // Tick 50 is already past 40. The running period still ends at 100, because the new MR0 is
    // taken up only by that match.
    set_match(0, 40);
    latch(ler_bit(0));
    advance_us(50);  // the match at 100 starts periods of 40
    EXPECT_EQ(probe("pwm"), "40 30 0 0 0 0 0");
    advance_us(35);  // tick 35 of a period of 40
    EXPECT_EQ(probe("level LED1"), "0");
    advance_us(5);
    EXPECT_EQ(probe("level LED1"), "1") << "the next period's start";
}

TEST_F(PwmTest, ARestartedCounterTakesTheLatchedValuesAtItsFirstMatch) {
    run_at_100_ticks();
    // PWM mode stays on while the counter is held at 0, so the latched 70 has to wait for an MR0
    // match, 100 ticks after the counter is released.
    w32(PWM1_BASE + PWM_TCR, PWM_TCR_COUNTER_RESET | PWM_TCR_PWM_ENABLE);
    set_match(1, 70);
    latch(ler_bit(1));
    advance_us(500);
    EXPECT_EQ(probe("pwm"), "100 30 0 0 0 0 0") << "a counter held in reset meets no match";
    w32(PWM1_BASE + PWM_TCR, PWM_TCR_COUNTER_ENABLE | PWM_TCR_PWM_ENABLE);
    advance_us(99);
    EXPECT_EQ(probe("pwm"), "100 30 0 0 0 0 0");
    advance_us(1);
    EXPECT_EQ(probe("pwm"), "100 70 0 0 0 0 0");
}

TEST_F(PwmTest, OutputFollowsTheDutyCycle) {
    select_function(1, 18, FUNC_P1_18_PWM1_1);
    set_match(0, 100);
    set_match(1, 101);  // longer than the period: always high
    w32(PWM1_BASE + PWM_PCR, pcr_pwmena_bit(1));
    EXPECT_EQ(probe("level LED1"), "0") << "counter not running";
    w32(PWM1_BASE + PWM_TCR, PWM_TCR_COUNTER_ENABLE | PWM_TCR_PWM_ENABLE);
    EXPECT_EQ(probe("level LED1"), "1");
    set_match(1, 0);
    latch(ler_bit(1));
    advance_us(100);
    EXPECT_EQ(probe("level LED1"), "0");
}

}  // namespace
}  // namespace kestrevane::testing
