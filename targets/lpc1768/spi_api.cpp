/*
 * Sets up an SSP block for SPI frames and exchanges them by polling; the handle is the block's
 * base address, so the settings live only in its registers. Set-up requires the given pins to
 * share one block and powers it before touching its registers. Format and frequency both write
 * CR0, the first as a whole and the second only in its rate field, which fixes their order.
 */
#include "hal/spi_api.h"

#include <cstdint>

#include "chip/lpc1768.h"
#include "hal/pinmap.h"
#include "hal/platform_exit.h"
#include "targets/lpc1768/PeripheralPins.h"
#include "targets/lpc1768/peripheral_clock.h"
#include "targets/lpc1768/registers.h"

using namespace lpc1768;

namespace {

constexpr int kInitialBits = 8;
constexpr int kInitialHz = 1000000;

uint32_t base_of(spi_t spi) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(spi)); }
spi_t handle_of(uint32_t base) { return reinterpret_cast<spi_t>(static_cast<uintptr_t>(base)); }

void set_enabled(uint32_t base, bool enabled) {
    if (enabled) {
        reg_set_bits32(base + SSP_CR1, SSP_CR1_SSE);
    } else {
        reg_clear_bits32(base + SSP_CR1, SSP_CR1_SSE);
    }
}

}  // namespace

extern "C" {

spi_t spi_init(PinName mosi, PinName miso, PinName sclk, PinName ssel) {
    const uint32_t mosi_block = pinmap_peripheral(mosi, PinMap_SPI_MOSI);
    const uint32_t miso_block = pinmap_peripheral(miso, PinMap_SPI_MISO);
    const uint32_t sclk_block = pinmap_peripheral(sclk, PinMap_SPI_SCLK);
    const uint32_t ssel_block = pinmap_peripheral(ssel, PinMap_SPI_SSEL);
    const uint32_t base = pinmap_merge(pinmap_merge(mosi_block, miso_block), pinmap_merge(sclk_block, ssel_block));
    if (base == PERIPHERAL_NC) {
        platform_fatal("SPI pinout mapping failed");
    }
    spi_t spi = handle_of(base);
    peripheral_power_on_at(base);
    // A select pin makes the block a slave. The format goes first because it zeroes the rate field
    // that spi_frequency fills; a later format change needs the frequency set again.
    spi_format(spi, kInitialBits, 0, ssel != NC);
    spi_frequency(spi, kInitialHz);
    pinmap_pinout(mosi, PinMap_SPI_MOSI);
    pinmap_pinout(miso, PinMap_SPI_MISO);
    pinmap_pinout(sclk, PinMap_SPI_SCLK);
    pinmap_pinout(ssel, PinMap_SPI_SSEL);
    return spi;
}

// Out-of-range frame sizes or modes leave the settings as they were.
void spi_format(spi_t spi, int bits, int mode, int slave) {
    if (bits < static_cast<int>(SSP_DATA_BITS_MIN) || bits > static_cast<int>(SSP_DATA_BITS_MAX) || mode < 0 ||
        mode > 3) {
        return;
    }
    const uint32_t base = base_of(spi);
    // The size field holds bits minus one, so 8 bits give 7. Mode bit 1 is the clock polarity and
    // bit 0 the phase: mode 2 sets CPOL alone.
    const uint32_t cr0 = (static_cast<uint32_t>(bits - 1) << SSP_CR0_DSS_SHIFT) |
                         (SSP_CR0_FRF_SPI << SSP_CR0_FRF_SHIFT) | ((mode & 2) ? SSP_CR0_CPOL : 0) |
                         ((mode & 1) ? SSP_CR0_CPHA : 0);
    // The master/slave bit may change only while the port is disabled.
    set_enabled(base, false);
    reg_write32(base + SSP_CR0, cr0);
    // Written with the enable bit clear; set_enabled then adds that bit and keeps the master/slave
    // choice.
    reg_write32(base + SSP_CR1, slave ? SSP_CR1_MS : 0);
    set_enabled(base, true);
}

// Rate = F / (p * d) for the first even prescaler p whose divider d = ceil((F / p) / hz)
// fits in 1..256: the fastest rate not above hz. A rate of 0 or less leaves the settings.
void spi_frequency(spi_t spi, int hz) {
    if (hz <= 0) {
        return;
    }
    const uint32_t base = base_of(spi);
    const uint32_t rate = static_cast<uint32_t>(hz);
    for (uint32_t prescaler = SSP_CPSDVSR_MIN; prescaler <= SSP_CPSDVSR_MAX; prescaler += 2) {
        const uint32_t prescaled = pclk_full_hz() / prescaler;
        // Rounded up so the rate stays at or below hz. At 96 MHz, 100 kHz needs 480 with prescaler
        // 2, which is too large, and 240 with prescaler 4, so 239 is stored. A rate above F / 2
        // still gives a divider of 1, so the subtraction below cannot wrap.
        const uint32_t divider = prescaled / rate + (prescaled % rate != 0 ? 1 : 0);
        if (divider <= SSP_SCR_MAX + 1) {
            reg_write32(base + SSP_CPSR, prescaler);
            reg_update32(base + SSP_CR0, SSP_CR0_SCR_MASK, (divider - 1) << SSP_CR0_SCR_SHIFT);
            return;
        }
    }
    platform_fatal("Couldn't setup requested SPI frequency");
}

int spi_master_write(spi_t spi, int value) {
    const uint32_t base = base_of(spi);
    wait_until_set32(base + SSP_SR, SSP_SR_TNF);
    reg_write32(base + SSP_DR, static_cast<uint32_t>(value) & 0xFFFF);
    // Each frame sent brings one back, so reading it here both returns the answer and frees its
    // place in the receive FIFO.
    wait_until_set32(base + SSP_SR, SSP_SR_RNE);
    return static_cast<int>(reg_read32(base + SSP_DR) & 0xFFFF);
}

}  // extern "C"
