#ifndef KESTREVANE_SIM_ADC_H
#define KESTREVANE_SIM_ADC_H

// The 12-bit ADC: a START converts the lowest selected channel; the result shows DONE after
// a few reads of the converter, as a real conversion takes its time. A START with the
// converter's clock above its limit is a violation.

#include <array>
#include <cstdint>
#include <functional>

#include "chip/lpc1768.h"
#include "sim/Peripheral.h"
#include "sim/SystemControl.h"

namespace sim {

class Adc : public Peripheral {
public:
    static constexpr unsigned kConversionReads = 3;
    // The 12-bit result the channel's input gives now.
    using Sample = std::function<uint32_t(unsigned channel)>;
    Adc(const SystemControl& system, Sample sample)
        : Peripheral(lpc1768::BlockId::ADC), system_(system), sample_(std::move(sample)) {}

    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value, uint32_t lanes) override;

private:
    void progress();

    const SystemControl& system_;
    Sample sample_;
    uint32_t control_ = 0, global_ = 0, interrupt_enable_ = lpc1768::AD0INTEN_RESET, trim_ = 0;
    std::array<uint32_t, lpc1768::ADC_CHANNEL_COUNT> data_{};
    int converting_ = -1;  // the channel being converted
    unsigned reads_left_ = 0;
};

}  // namespace sim

#endif
