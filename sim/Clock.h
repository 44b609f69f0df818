#ifndef KESTREVANE_SIM_CLOCK_H
#define KESTREVANE_SIM_CLOCK_H

// The board's microsecond time. Virtual time moves one step per read of a timer counter, so
// busy waits cost no real time and every run is the same; real time follows the host.

#include <chrono>
#include <cstdint>

namespace sim {

class Clock {
public:
    static constexpr uint64_t kVirtualStepUs = 1;

    explicit Clock(bool virtual_time);
    // Switching keeps the count continuous.
    void set_virtual(bool virtual_time);
    uint64_t now_us() const;
    bool virtual_time() const { return virtual_; }
    // A timer counter was read.
    void counter_read();
    // Moves time on at once, as if the board had been left alone for `us` microseconds.
    void advance(uint64_t us);
    // The firmware waits for something due at `us` (a byte on a bus): virtual time moves there
    // at once; real time gets there by itself.
    void wait_until(uint64_t us);

private:
    using Host = std::chrono::steady_clock;
    bool virtual_;
    uint64_t virtual_us_ = 0;
    Host::time_point real_origin_;
};

}  // namespace sim

#endif
