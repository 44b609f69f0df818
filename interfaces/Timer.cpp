/*
 * Measures elapsed microseconds as a stored total plus, while running, the ticker's advance since
 * `_started_at`; read_us forms that sum, and stop, read_ms and read all go through it.
 */
#include "interfaces/Timer.h"

#include "hal/us_ticker_api.h"
#include "rpc/rpc.h"

namespace kestrevane {

Timer::Timer(const char* name)
    : Base(name), _running(0), _started_at(us_ticker_read()), _accumulated(0) {}

void Timer::start() {
    _started_at = us_ticker_read();
    _running = 1;
}

void Timer::stop() {
    // Must come before `_running` is cleared, or read_us would leave out the current interval. On
    // a stopped timer it stores the same total again.
    _accumulated = read_us();
    _running = 0;
}

void Timer::reset() {
    _started_at = us_ticker_read();
    _accumulated = 0;
}

// Summed as unsigned, so the wrap of the total is defined; the conversion back to int32_t
// is modulo 2^32.
int Timer::read_us() {
    uint32_t total = static_cast<uint32_t>(_accumulated);
    // Started at 0xFFFFFFF0 and read at 0x10, the unsigned difference is 0x20, or 32 us.
    if (_running) total += us_ticker_read() - _started_at;
    return static_cast<int32_t>(total);
}

int Timer::read_ms() { return read_us() / 1000; }

float Timer::read() { return static_cast<float>(read_us()) / 1000000.0f; }

const rpc_method Timer::methods[] = {
    {"start", &rpc_method_caller<Timer, &Timer::start>},
    {"stop", &rpc_method_caller<Timer, &Timer::stop>},
    {"reset", &rpc_method_caller<Timer, &Timer::reset>},
    {"read", &rpc_method_caller<float, Timer, &Timer::read>},
    {"read_ms", &rpc_method_caller<int, Timer, &Timer::read_ms>},
    {"read_us", &rpc_method_caller<int, Timer, &Timer::read_us>},
    rpc_method_end(&rpc_super<Base>),
};

rpc_class Timer::rpc_record =
    rpc_class_with_new<&rpc_constructor<Timer, const char*>>("Timer");

}  // namespace kestrevane
