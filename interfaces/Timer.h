#ifndef KESTREVANE_INTERFACES_TIMER_H
#define KESTREVANE_INTERFACES_TIMER_H

#include <stdint.h>

#include "rpc/Base.h"

namespace kestrevane {

// A stopwatch on the platform's free-running microsecond ticker. The running interval is
// taken modulo 2^32 (right across one ticker wrap); the total is a signed 32-bit count that
// wraps to negative values after about 35.8 minutes.
class Timer : public Base {
public:
    static rpc_class* get_rpc_class() { return &rpc_record; }
    const rpc_method* get_rpc_methods() override { return methods; }
    static rpc_class rpc_record;
    static const rpc_method methods[];

    explicit Timer(const char* name = nullptr);

    void start();
    void stop();
    void reset();
    float read();
    int read_ms();
    int read_us();

protected:
    int _running;
    uint32_t _started_at;
    int32_t _accumulated;
};

}  // namespace kestrevane

#endif
