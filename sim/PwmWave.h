#ifndef KESTREVANE_SIM_PWMWAVE_H
#define KESTREVANE_SIM_PWMWAVE_H

// PWM1's six outputs on the wire's time, period by period: in single-edge mode a channel goes
// high at the period's start (the MR0 match) and low at its own match. Values that LER has
// latched take effect at the next period's start, as the unit takes them at its MR0 match; a
// unit that starts counting starts a period with the values in effect.

#include <array>
#include <cstdint>
#include <functional>

#include "chip/lpc1768.h"

namespace sim {

class PwmWave {
public:
    static constexpr unsigned kChannels = lpc1768::PWM_CHANNEL_COUNT;
    struct Setting {
        bool counting = false;
        double tick_hz = 0;
        std::array<uint32_t, kChannels + 1> match{};    // in effect; [0]: the period in ticks
        std::array<uint32_t, kChannels + 1> latched{};  // in effect after the next MR0 match
        std::array<bool, kChannels + 1> enabled{};      // per channel 1..6
        bool operator==(const Setting& other) const {
            return counting == other.counting && tick_hz == other.tick_hz && match == other.match &&
                   latched == other.latched && enabled == other.enabled;
        }
    };
    // An edge of channel 1..6.
    using Edge = std::function<void(uint64_t at_ns, unsigned channel, bool high)>;

    // Every edge up to `until_ns`, in time order.
    void run_until(uint64_t until_ns, const Edge& edge);
    // The unit's registers now, at `at_ns` (after run_until(at_ns)).
    void update(uint64_t at_ns, const Setting& now, const Edge& edge);
    // The output of a channel at the last time run to.
    bool output(unsigned channel) const { return level_[channel]; }

private:
    bool running() const { return active_.counting && active_.match[0] > 0 && active_.tick_hz > 0; }
    uint64_t tick_time(uint32_t ticks) const;
    void start_period(uint64_t at_ns, const Edge& edge);
    void set(uint64_t at_ns, unsigned channel, bool high, const Edge& edge);

    Setting active_, last_;
    uint64_t period_start_ns_ = 0;
    std::array<bool, kChannels + 1> fallen_{};  // the channel's match has passed in this period
    std::array<bool, kChannels + 1> level_{};
};

}  // namespace sim

#endif
