/*
 * Sets and reads the DAC's value field in DACR; each write replaces the whole register, and the
 * channel argument is ignored.
 */
#include "hal/analogout_api.h"

#include "chip/lpc1768.h"
#include "hal/pinmap.h"
#include "targets/lpc1768/PeripheralPins.h"
#include "targets/lpc1768/float_convert.h"
#include "targets/lpc1768/registers.h"

using namespace lpc1768;

namespace {

constexpr float kOneOver1023 = 1.0f / 1023.0f;

void dac_set(uint32_t value) { reg_write32(DAC_BASE + DACR, (value << DACR_VALUE_SHIFT) & DACR_VALUE_MASK); }
uint32_t dac_get() { return (reg_read32(DAC_BASE + DACR) & DACR_VALUE_MASK) >> DACR_VALUE_SHIFT; }

}  // namespace

extern "C" {

uint8_t analogout_init(PinName pin) {
    if (pin == NC) {
        dac_set(0);
        return kNoChannel;
    }
    // The DAC has no power bit: choosing AOUT on the pin turns it on.
    pinmap_peripheral(pin, PinMap_DAC);
    pinmap_pinout(pin, PinMap_DAC);
    dac_set(0);
    return 0;
}

void analogout_write(uint8_t, float value) {
    // Clamping first makes NaN and negatives 0; the product is truncated, so 0.5 (511.5) is stored
    // as 511.
    dac_set(truncate_to_uint32(clamp_unit(value) * static_cast<float>(DACR_VALUE_MAX)));
}

// Keeps the top 10 of 16 bits: 0xFFFF gives 1023, anything below 64 gives 0.
void analogout_write_u16(uint8_t, uint16_t value) { dac_set(value >> 6); }

float analogout_read(uint8_t) { return static_cast<float>(dac_get()) * kOneOver1023; }

}  // extern "C"
