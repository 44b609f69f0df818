#include "tests/unit/sim/sim_fixture.h"

namespace kestrevane::testing {
namespace {

class AnalogTest : public BoardModelTest {
protected:
    void SetUp() override { power_on(PCONP_PCADC); }
    // AD0.5 on P1.31 (p20).
    uint32_t convert() {
        w32(ADC_BASE + AD0CR, (1u << 5) | AD0CR_PDN | AD0CR_START_NOW);
        uint32_t result = 0;
        int reads = 0;
        do {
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
        uint32_t result;
    } cases[] = {{"0", 0}, {"3.3", 4095}, {"1.65", 2048}, {"0.0008", 1}};
    for (const Case& c : cases) {
        probe(std::string("voltage p20 ") + c.volts);
        EXPECT_EQ(convert(), c.result) << c.volts;
    }
    EXPECT_FALSE(r32(ADC_BASE + AD0GDR) & ADDR_DONE) << "reading the result clears DONE";
}

TEST_F(AnalogTest, PinWithoutItsAnalogFunctionGivesZero) {
    probe("voltage p20 3.3");
    EXPECT_EQ(convert(), 0u);
}

TEST_F(AnalogTest, DacValueIsTheRegistersTenBits) {
    EXPECT_EQ(probe("dac"), "0");
    w32(DAC_BASE + DACR, (511u << DACR_VALUE_SHIFT) | 0x3F);
    EXPECT_EQ(probe("dac"), "511");
    select_function(0, 26, FUNC_P0_26_AOUT);
    EXPECT_EQ(probe("level p18"), "0") << "511 of 1024 is below half supply";
}

TEST_F(AnalogTest, PwmMatchValuesTakeEffectWhenLatched) {
    w32(PWM1_BASE + PWM_MR0, 480000);
    w32(PWM1_BASE + pwm_mr_offset(1), 240000);
    w32(PWM1_BASE + pwm_mr_offset(6), 7);
    EXPECT_EQ(probe("pwm"), "0 0 0 0 0 0 0") << "not latched yet";
    w32(PWM1_BASE + PWM_LER, ler_bit(0) | ler_bit(1));
    EXPECT_EQ(probe("pwm"), "480000 240000 0 0 0 0 0");
    w32(PWM1_BASE + PWM_LER, ler_bit(6));
    EXPECT_EQ(probe("pwm"), "480000 240000 0 0 0 0 7");
    EXPECT_EQ(r32(PWM1_BASE + pwm_mr_offset(1)), 240000u);
}

TEST_F(AnalogTest, PwmOutputFollowsTheDutyCycle) {
    select_function(1, 18, FUNC_P1_18_PWM1_1);
    w32(PWM1_BASE + PWM_MR0, 100);
    w32(PWM1_BASE + pwm_mr_offset(1), 101);  // longer than the period: always high
    w32(PWM1_BASE + PWM_LER, ler_bit(0) | ler_bit(1));
    w32(PWM1_BASE + PWM_PCR, pcr_pwmena_bit(1));
    EXPECT_EQ(probe("level LED1"), "0") << "counter not running";
    w32(PWM1_BASE + PWM_TCR, PWM_TCR_COUNTER_ENABLE | PWM_TCR_PWM_ENABLE);
    EXPECT_EQ(probe("level LED1"), "1");
    w32(PWM1_BASE + pwm_mr_offset(1), 0);
    w32(PWM1_BASE + PWM_LER, ler_bit(1));
    EXPECT_EQ(probe("level LED1"), "0");
}

}  // namespace
}  // namespace kestrevane::testing
