#ifndef KESTREVANE_SIM_SSP_H
#define KESTREVANE_SIM_SSP_H

// An SSP as SPI master: each frame written to DR is exchanged with the device on its pins at
// once and the answer waits in the receive FIFO. Without its clock pin routed no frame
// reaches the device; without MOSI (MISO) routed the device sees (answers) zeros.

#include <cstdint>
#include <deque>

#include "chip/lpc1768.h"
#include "sim/PinConnect.h"
#include "sim/Peripheral.h"
#include "sim/SpiDevice.h"
#include "sim/Storage.h"
#include "sim/SystemControl.h"

namespace sim {

class Ssp : public Peripheral {
public:
    Ssp(unsigned index, const SystemControl& system, const PinConnect& pins, SpiDevice& device);
    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value, uint32_t lanes) override;

    uint32_t bit_rate() const;
    // The rate the prescaler and SCR really give, unrounded.
    double bit_rate_hz() const;
    unsigned index() const { return index_; }
    // CPOL: the level of SCK between frames.
    bool clock_idles_high() const { return registers_.get(lpc1768::SSP_CR0) & lpc1768::SSP_CR0_CPOL; }

private:
    void send(uint32_t frame);

    unsigned index_;
    const SystemControl& system_;
    const PinConnect& pins_;
    SpiDevice& device_;
    SignalId sck_, mosi_, miso_;
    Storage registers_;
    std::deque<uint32_t> received_;
    bool receive_overrun_ = false;
};

}  // namespace sim

#endif
