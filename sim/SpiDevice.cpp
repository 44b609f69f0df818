/*
 * Plays the far end of an SPI exchange from a queue of replies and keeps a bounded history of
 * frames until take_log empties it.
 */
#include "sim/SpiDevice.h"

namespace sim {

uint32_t SpiDevice::exchange(unsigned bits, unsigned mode, uint32_t hz, uint32_t mosi) {
    uint32_t frame_mask = (1u << bits) - 1;
    uint32_t miso = mosi;
    if (!replies_.empty()) {
        miso = replies_.front();
        replies_.pop_front();
    }
    miso &= frame_mask;
    // Dropped before the push, so the log never exceeds kLogLimit.
    if (log_.size() >= kLogLimit) log_.pop_front();
    log_.push_back({bits, mode, hz, mosi & frame_mask, miso});
    return miso;
}

std::vector<SpiFrame> SpiDevice::take_log() {
    std::vector<SpiFrame> log(log_.begin(), log_.end());
    log_.clear();
    return log;
}

}  // namespace sim
