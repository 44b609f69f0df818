#ifndef KESTREVANE_CHIP_PINCON_H
#define KESTREVANE_CHIP_PINCON_H

// Pin connect block: function and pull mode of every port pin, 2 bits per pin.

#include <cstdint>

namespace lpc1768 {

constexpr uint32_t PINCON_BASE = 0x4002C000;

constexpr uint32_t PINCON_PINSEL0 = 0x00;   // PINSELk at PINSEL0 + 4k, k = 0..10
constexpr uint32_t PINCON_PINSEL10 = 0x28;
constexpr uint32_t PINCON_PINMODE0 = 0x40;  // PINMODEk at PINMODE0 + 4k, k = 0..9
constexpr uint32_t PINCON_PINMODE9 = 0x64;
constexpr uint32_t PINCON_PINMODE_OD0 = 0x68;  // PINMODE_ODp at PINMODE_OD0 + 4p, 1 bit per pin
constexpr uint32_t PINCON_PINMODE_OD4 = 0x78;
constexpr uint32_t PINCON_I2CPADCFG = 0x7C;
constexpr uint32_t PINCON_REGISTER_STRIDE = 4;

// Register index k of port pin (port, pin): two registers per port, 16 pins each.
constexpr uint32_t pincon_register_index(uint32_t port, uint32_t pin) {
    return 2 * port + (pin >= 16 ? 1 : 0);
}
// Bit position of the pin's 2-bit field inside PINSELk / PINMODEk.
constexpr uint32_t pincon_field_shift(uint32_t pin) { return 2 * (pin % 16); }
constexpr uint32_t PINCON_FIELD_MASK = 0x3;

// PINMODE values
constexpr uint32_t PINMODE_PULLUP = 0;  // reset
constexpr uint32_t PINMODE_REPEATER = 1;
constexpr uint32_t PINMODE_NONE = 2;
constexpr uint32_t PINMODE_PULLDOWN = 3;

// I2CPADCFG
constexpr uint32_t I2CPADCFG_SDADRV0 = 1u << 0;
constexpr uint32_t I2CPADCFG_SDAI2C0 = 1u << 1;
constexpr uint32_t I2CPADCFG_SCLDRV0 = 1u << 2;
constexpr uint32_t I2CPADCFG_SCLI2C0 = 1u << 3;

// Pins that exist on the LQFP100 package, one mask per port (P0.12-P0.14 and P0.31 are absent).
// UNVERIFIED: read from the register file's field coverage, not from a datasheet sentence.
constexpr uint32_t PORT_PINS_PRESENT[5] = {
    0x7FFF8FFF,  // P0: 0-11, 15-30
    0xFFFFC713,  // P1: 0, 1, 4, 8, 9, 10, 14-31
    0x00003FFF,  // P2: 0-13
    0x06000000,  // P3: 25, 26
    0x30000000,  // P4: 28, 29
};

// PINMODE has no field for the dedicated I2C0/USB pads P0.27-P0.30.
// UNVERIFIED: that they have no pull resistors is read from that omission.
constexpr uint32_t PORT0_PINS_WITHOUT_PULL = 0x78000000;
// The register file marks PINMODE1 bits 29:22 (P0.27-P0.30) and 31:30 (P0.31, not bonded out)
// reserved: nothing may be written there but zeros.
constexpr uint32_t PINCON_PINMODE1 = PINCON_PINMODE0 + PINCON_REGISTER_STRIDE;
constexpr uint32_t PINMODE1_RESERVED_MASK = 0xFFC00000;
// P0.27/P0.28 are I2C0's pads, open-drain in every function: a GPIO output there drives low or
// lets the line go. UNVERIFIED (UM10360's pin description, from memory); PINMODE_OD0 has no
// bit for them.
constexpr uint32_t PORT0_OPEN_DRAIN_PADS = 0x18000000;

}  // namespace lpc1768

#endif
