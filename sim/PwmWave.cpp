/*
 * Turns the PWM unit's settings into timed edges. run_until carries the wave forward through falls
 * and period starts; update then brings in the settings seen at that instant, so it is called
 * after run_until for the same time. Between the two, active_ holds what shapes the current period
 * and last_ the setting seen last, which lets update return early when nothing changed.
 */
#include "sim/PwmWave.h"

#include <cmath>

namespace sim {

// Each time is worked out from the period's start, so rounding does not add up from tick to tick:
// at 1 MHz, tick 1500 lies 1,500,000 ns after it. Needs a tick_hz above 0, which running() checks.
uint64_t PwmWave::tick_time(uint32_t ticks) const {
    return period_start_ns_ + static_cast<uint64_t>(std::llround(ticks * 1e9 / active_.tick_hz));
}

void PwmWave::set(uint64_t at_ns, unsigned channel, bool high, const Edge& edge) {
    if (level_[channel] == high) return;
    level_[channel] = high;
    edge(at_ns, channel, high);
}

void PwmWave::start_period(uint64_t at_ns, const Edge& edge) {
    period_start_ns_ = at_ns;
    for (unsigned channel = 1; channel <= kChannels; ++channel) {
        const bool on = active_.enabled[channel] && active_.match[channel] > 0;
        // A channel that stays low counts as fallen already, so run_until does not look for its
        // edge.
        fallen_[channel] = !on;
        set(at_ns, channel, on, edge);
    }
}

void PwmWave::run_until(uint64_t until_ns, const Edge& edge) {
    while (running()) {
        const uint64_t period_end = tick_time(active_.match[0]);
        // The channels whose match comes before the period's end fall, in time order.
        for (;;) {
            unsigned first = 0;
            for (unsigned channel = 1; channel <= kChannels; ++channel) {
                // A match at or beyond the period gives no fall: with period 100 and match 100 the
                // output stays high into the next period.
                if (fallen_[channel] || active_.match[channel] >= active_.match[0]) continue;
                if (first == 0 || active_.match[channel] < active_.match[first]) first = channel;
            }
            if (first == 0) break;
            const uint64_t at = tick_time(active_.match[first]);
            // Leaves fallen_ untouched, so the next call finds this same edge again.
            if (at > until_ns) return;
            fallen_[first] = true;
            set(at, first, false, edge);
        }
        if (period_end > until_ns) return;
        // Must come before start_period, which reads the match values to decide which outputs
        // rise.
        active_.match = active_.latched;  // the MR0 match takes what LER latched
        start_period(period_end, edge);
    }
}

void PwmWave::update(uint64_t at_ns, const Setting& now, const Edge& edge) {
    if (now == last_) return;
    last_ = now;
    const bool was_running = running();
    const bool only_matches = active_.counting == now.counting && active_.tick_hz == now.tick_hz &&
                              active_.enabled == now.enabled;
    if (was_running && only_matches) {
        // Within a period the values in effect stay; what LER latched waits for its end.
        active_.latched = now.latched;
        return;
    }
    active_ = now;
    if (!running()) {
        for (unsigned channel = 1; channel <= kChannels; ++channel) set(at_ns, channel, false, edge);
        return;
    }
    if (!was_running) {
        start_period(at_ns, edge);
        return;
    }
    // An output enabled or disabled mid-period: it follows at once.
    for (unsigned channel = 1; channel <= kChannels; ++channel) {
        if (!active_.enabled[channel]) set(at_ns, channel, false, edge);
    }
}

}  // namespace sim
