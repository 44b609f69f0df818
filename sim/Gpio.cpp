/*
 * Decodes each offset into a port and a register, keeps direction, mask and latch per port, and
 * asks the levels_ callback for pin levels, so FIOPIN can read differently from the latch last
 * written.
 */
#include "sim/Gpio.h"

namespace sim {

using namespace lpc1768;

bool Gpio::read(uint32_t offset, uint32_t& value) {
    unsigned port = offset / GPIO_PORT_STRIDE;
    if (port >= GPIO_PORT_COUNT) return false;
    const Port& p = ports_[port];
    switch (offset % GPIO_PORT_STRIDE) {
    case GPIO_FIODIR: value = p.dir; return true;
    case GPIO_FIOMASK: value = p.mask; return true;
    case GPIO_FIOPIN:
        value = levels_(port) & ~p.mask;
        if (GPIO_FIOPIN_MASKED_BIT_VALUE) value |= p.mask;
        return true;
    case GPIO_FIOSET: value = p.latch; return true;
    case GPIO_FIOCLR: value = 0; return true;  // write-only
    default: return false;
    }
}

bool Gpio::write(uint32_t offset, uint32_t value, uint32_t lanes) {
    unsigned port = offset / GPIO_PORT_STRIDE;
    if (port >= GPIO_PORT_COUNT) return false;
    Port& p = ports_[port];
    // Mask bits set to 1 shield the latch, but not FIODIR or FIOMASK. With lanes 0xFF, mask 0x0F
    // and latch 0xFF, writing 0x5A to FIOPIN leaves the latch at 0x5F.
    uint32_t writable = lanes & ~p.mask;
    switch (offset % GPIO_PORT_STRIDE) {
    case GPIO_FIODIR: p.dir = (p.dir & ~lanes) | (value & lanes); return true;
    case GPIO_FIOMASK: p.mask = (p.mask & ~lanes) | (value & lanes); return true;
    case GPIO_FIOPIN: p.latch = (p.latch & ~writable) | (value & writable); return true;
    case GPIO_FIOSET: p.latch |= value & writable; return true;
    case GPIO_FIOCLR: p.latch &= ~(value & writable); return true;
    default: return false;
    }
}

}  // namespace sim
