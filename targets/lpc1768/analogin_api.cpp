/*
 * Reads analog pins by polling: analogin_init powers the converter and turns a pin into a channel
 * number, and each read then runs one conversion on that channel and scales its 12 bits.
 */
#include "hal/analogin_api.h"

#include "chip/lpc1768.h"
#include "hal/pinmap.h"
#include "targets/lpc1768/PeripheralPins.h"
#include "targets/lpc1768/peripheral_clock.h"
#include "targets/lpc1768/registers.h"

using namespace lpc1768;

namespace {

constexpr const Block& kAdc = block(BlockId::ADC);
// 96 MHz / 4 = 24 MHz, divided by CLKDIV + 1 = 2: 12 MHz, within every stated limit.
constexpr uint32_t kClockDivider = 1;
static_assert(96000000 / 4 / (kClockDivider + 1) <= ADC_CLOCK_MAX_HZ, "the converter's clock is too fast");
constexpr float kOneOver4095 = 1.0f / 4095.0f;

constexpr uint32_t adc(uint32_t offset) { return ADC_BASE + offset; }

// One software-started conversion; the 12-bit result.
uint32_t convert(uint8_t channel) {
    // The whole register is rewritten, so only this channel's select bit is set.
    reg_write32(adc(AD0CR), AD0CR_PDN | (kClockDivider << AD0CR_CLKDIV_SHIFT) | (1u << channel) | AD0CR_START_NOW);
    uint32_t data;
    do {
        // The flag and the result come from the same read, so they belong together.
        data = reg_read32(adc(AD0GDR));
    } while (!(data & ADDR_DONE));
    reg_clear_bits32(adc(AD0CR), AD0CR_START_MASK);
    return (data & ADDR_RESULT_MASK) >> ADDR_RESULT_SHIFT;
}

}  // namespace

extern "C" {

uint8_t analogin_init(PinName pin) {
    if (pin == NC) {
        return kNoChannel;
    }
    const uint32_t channel_register = pinmap_peripheral(pin, PinMap_ADC);
    peripheral_power_on(kAdc);
    reg_write32(adc(AD0CR), AD0CR_PDN | (kClockDivider << AD0CR_CLKDIV_SHIFT));
    pinmap_pinout(pin, PinMap_ADC);
    // Undoes adc_channel of the pin map: a register 3 strides above AD0DR0 is channel 3.
    return static_cast<uint8_t>((channel_register - adc(AD0DR0)) / AD0DR_STRIDE);
}

float analogin_read(uint8_t channel) {
    // Also catches kNoChannel (255), which would be an undefined shift count in convert.
    if (channel >= ADC_CHANNEL_COUNT) {
        return 0.0f;
    }
    return static_cast<float>(convert(channel)) * kOneOver4095;
}

uint16_t analogin_read_u16(uint8_t channel) {
    if (channel >= ADC_CHANNEL_COUNT) {
        return 0;
    }
    const uint32_t r = convert(channel);
    // Repeating the top 4 bits at the bottom fills the 16-bit range: 0xFFF becomes 0xFFFF, 0x800
    // becomes 0x8008, and 0 stays 0.
    return static_cast<uint16_t>((r << 4) | (r >> 8));
}

}  // extern "C"
