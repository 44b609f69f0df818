/*
 * Builds the board's pin maps at compile time by filtering the single PIN_FUNCTIONS table by
 * signal kind. For each kind, map_of counts the matching rows, fills an array of that size plus
 * one, and takes each row's peripheral value from a small function given as a template argument.
 * The exported pointers then refer to those arrays.
 */
#include "targets/lpc1768/PeripheralPins.h"

#include <array>
#include <cstddef>

#include "chip/lpc1768.h"

namespace lpc1768 {

namespace {

constexpr uint32_t block_base(const PinFunction& f) { return f.peripheral; }
// Unit n gives the address of that channel's own data register; analogin_init subtracts the base
// and divides by the stride to get n back.
constexpr uint32_t adc_channel(const PinFunction& f) { return ADC_BASE + AD0DR0 + AD0DR_STRIDE * f.unit; }
constexpr uint32_t pwm_channel(const PinFunction& f) { return PWM1_BASE + pwm_mr_offset(f.unit); }

// Must select rows by the same test as map_of, since its result is the array size there.
constexpr std::size_t rows_of(SignalKind kind) {
    std::size_t rows = 0;
    for (const PinFunction& f : PIN_FUNCTIONS) rows += f.kind == kind ? 1 : 0;
    return rows;
}

// The pin map of one kind of signal, in the description's order, ended by an NC row.
template <SignalKind kind, uint32_t (*peripheral_of)(const PinFunction&)>
constexpr std::array<PinMap, rows_of(kind) + 1> map_of() {
    std::array<PinMap, rows_of(kind) + 1> map{};
    std::size_t row = 0;
    for (const PinFunction& f : PIN_FUNCTIONS) {
        if (f.kind != kind) continue;
        // Port and pin are folded into one PinName number: each port starts PORT_PIN_STRIDE after
        // the one before.
        map[row++] = {static_cast<PinName>(PORT_PIN_BASE + PORT_PIN_STRIDE * f.port + f.pin), peripheral_of(f),
                      static_cast<int>(f.function)};
    }
    // `row` now equals rows_of(kind), the extra last element. A kind with no pins still gets a map
    // holding just this end row.
    map[row] = {NC, 0, 0};
    return map;
}

constexpr auto kAdc = map_of<SignalKind::adc, adc_channel>();
constexpr auto kDac = map_of<SignalKind::dac, block_base>();
constexpr auto kPwm = map_of<SignalKind::pwm, pwm_channel>();
constexpr auto kUartTx = map_of<SignalKind::tx, block_base>();
constexpr auto kUartRx = map_of<SignalKind::rx, block_base>();
constexpr auto kSpiSclk = map_of<SignalKind::sck, block_base>();
constexpr auto kSpiMosi = map_of<SignalKind::mosi, block_base>();
constexpr auto kSpiMiso = map_of<SignalKind::miso, block_base>();
constexpr auto kSpiSsel = map_of<SignalKind::ssel, block_base>();
constexpr auto kI2cSda = map_of<SignalKind::sda, block_base>();
constexpr auto kI2cScl = map_of<SignalKind::scl, block_base>();

}  // namespace

// These are constant-initialised, so static constructors elsewhere can use the maps whatever the
// initialisation order. The header's extern declarations give the const pointers external linkage.
const PinMap* const PinMap_ADC = kAdc.data();
const PinMap* const PinMap_DAC = kDac.data();
const PinMap* const PinMap_PWM = kPwm.data();
const PinMap* const PinMap_UART_TX = kUartTx.data();
const PinMap* const PinMap_UART_RX = kUartRx.data();
const PinMap* const PinMap_SPI_SCLK = kSpiSclk.data();
const PinMap* const PinMap_SPI_MOSI = kSpiMosi.data();
const PinMap* const PinMap_SPI_MISO = kSpiMiso.data();
const PinMap* const PinMap_SPI_SSEL = kSpiSsel.data();
const PinMap* const PinMap_I2C_SDA = kI2cSda.data();
const PinMap* const PinMap_I2C_SCL = kI2cScl.data();

}  // namespace lpc1768
