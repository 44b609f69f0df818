/*
 * Models the converter's registers, with conversion time counted in register reads instead of
 * clock ticks. A write to AD0CR that starts a conversion picks the channel and sets the count.
 * Later reads count it down, and the one that reaches zero samples the input and stores the result
 * both for the channel and globally. Reading a data register clears its DONE and OVERRUN, so reads
 * change state here.
 */
#include "sim/Adc.h"

namespace sim {

using namespace lpc1768;

// With kConversionReads at 3, the first two reads after a start just count down; the third stores
// the result before it is answered, so that same read can already see DONE.
void Adc::progress() {
    if (converting_ < 0 || --reads_left_ > 0) return;
    unsigned channel = static_cast<unsigned>(converting_);
    converting_ = -1;
    uint32_t result = (sample_(channel) & ADDR_RESULT_MAX) << ADDR_RESULT_SHIFT;
    // DONE still set means the previous result was never read, so replacing it marks OVERRUN.
    uint32_t overrun = (data_[channel] & ADDR_DONE) ? ADDR_OVERRUN : 0;
    data_[channel] = result | overrun | ADDR_DONE;
    global_ = result | (channel << AD0GDR_CHN_SHIFT) | ((global_ & ADDR_DONE) ? ADDR_OVERRUN : 0) | ADDR_DONE;
}

bool Adc::read(uint32_t offset, uint32_t& value) {
    progress();
    if (offset >= AD0DR0 && offset < AD0DR0 + AD0DR_STRIDE * ADC_CHANNEL_COUNT) {
        uint32_t& data = data_[(offset - AD0DR0) / AD0DR_STRIDE];
        value = data;
        data &= ~(ADDR_DONE | ADDR_OVERRUN);
        return true;
    }
    switch (offset) {
    case AD0CR: value = control_; return true;
    case AD0GDR:
        value = global_;
        global_ &= ~(ADDR_DONE | ADDR_OVERRUN);
        return true;
    case AD0INTEN: value = interrupt_enable_; return true;
    case AD0STAT:
        value = 0;
        for (unsigned channel = 0; channel < ADC_CHANNEL_COUNT; ++channel) {
            if (data_[channel] & ADDR_DONE) value |= 1u << channel;
            if (data_[channel] & ADDR_OVERRUN) value |= 1u << (AD0STAT_OVERRUN_SHIFT + channel);
        }
        return true;
    case ADTRM: value = trim_; return true;
    default: return false;
    }
}

bool Adc::write(uint32_t offset, uint32_t value, uint32_t) {
    switch (offset) {
    case AD0CR: {
        // The register file's START: "No start (this value should be used when clearing PDN to 0)".
        if ((control_ & AD0CR_PDN) && !(value & AD0CR_PDN) && (value & AD0CR_START_MASK) != 0) {
            violate("A/D converter powered down with START not 0");
        }
        control_ = value;
        global_ &= ~ADDR_DONE;
        uint32_t selected = value & AD0CR_SEL_MASK;
        bool start = (value & AD0CR_START_MASK) == AD0CR_START_NOW && (value & AD0CR_PDN) && selected != 0;
        if (start) {
            static_assert(ADC_CLOCK_MAX_HZ == 13000000, "the report names the limit");
            // CLKDIV holds the divider minus one. Multiplying the limit avoids a rounded division:
            // with CLKDIV 1, 26000000 Hz passes and 26000001 Hz does not.
            uint32_t divider = ((value & AD0CR_CLKDIV_MASK) >> AD0CR_CLKDIV_SHIFT) + 1;
            if (system_.pclk_hz(description()) > uint64_t{ADC_CLOCK_MAX_HZ} * divider) {
                violate("A/D converter clock above 13 MHz");
            }
            // The lowest set bit wins: 0b0110 gives channel 1. `selected` must not be 0, for which
            // __builtin_ctz is undefined.
            converting_ = __builtin_ctz(selected);
            reads_left_ = kConversionReads;
        }
        return true;
    }
    case AD0INTEN: interrupt_enable_ = value; return true;
    case ADTRM: trim_ = value; return true;
    case AD0GDR:
    case AD0STAT: return true;  // read-only
    default:
        return offset >= AD0DR0 && offset < AD0DR0 + AD0DR_STRIDE * ADC_CHANNEL_COUNT;  // read-only
    }
}

}  // namespace sim
