/*
 * Keeps one microsecond count from two sources: a stored number in virtual time, and the host's
 * steady clock less an origin in real time.
 */
#include "sim/Clock.h"

namespace sim {

Clock::Clock(bool virtual_time) : virtual_(virtual_time), real_origin_(Host::now()) {}

void Clock::set_virtual(bool virtual_time) {
    if (virtual_time == virtual_) return;
    // Read before the mode flips, because now_us() picks its source by virtual_; both sources then
    // restart from this count.
    uint64_t now = now_us();
    virtual_ = virtual_time;
    virtual_us_ = now;
    real_origin_ = Host::now() - std::chrono::microseconds(now);
}

uint64_t Clock::now_us() const {
    if (virtual_) return virtual_us_;
    return std::chrono::duration_cast<std::chrono::microseconds>(Host::now() - real_origin_).count();
}

void Clock::counter_read() {
    if (virtual_) virtual_us_ += kVirtualStepUs;
}

void Clock::wait_until(uint64_t us) {
    if (virtual_ && us > virtual_us_) virtual_us_ = us;
}

void Clock::advance(uint64_t us) {
    virtual_us_ += us;
    // An earlier origin makes real time read later.
    real_origin_ -= std::chrono::microseconds(us);
}

}  // namespace sim
