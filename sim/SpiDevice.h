#ifndef KESTREVANE_SIM_SPIDEVICE_H
#define KESTREVANE_SIM_SPIDEVICE_H

// The device wired to an SSP: it answers each frame with the next scripted reply, or, with
// none left, with the frame it received (a loopback). Every exchange is logged.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace sim {

struct SpiFrame {
    unsigned bits;
    unsigned mode;
    uint32_t hz;
    uint32_t mosi;
    uint32_t miso;
};

class SpiDevice {
public:
    static constexpr std::size_t kLogLimit = 4096;  // oldest frames go first

    uint32_t exchange(unsigned bits, unsigned mode, uint32_t hz, uint32_t mosi);
    void script(const std::vector<uint32_t>& replies) { replies_.insert(replies_.end(), replies.begin(), replies.end()); }
    std::vector<SpiFrame> take_log();

private:
    std::deque<uint32_t> replies_;
    std::deque<SpiFrame> log_;
};

}  // namespace sim

#endif
