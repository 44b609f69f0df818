#ifndef KESTREVANE_INTERFACES_PWMOUT_H
#define KESTREVANE_INTERFACES_PWMOUT_H

#include <stdint.h>

#include "hal/PinNames.h"
#include "rpc/Base.h"

namespace kestrevane {

// One channel of the PWM unit. All channels share one period: every new object restarts it
// at 20 ms, and a period change rescales the pulse width of the calling channel only.
class PwmOut : public Base {
public:
    static rpc_class* get_rpc_class() { return &rpc_record; }
    const rpc_method* get_rpc_methods() override { return rpc_methods; }
    static rpc_class rpc_record;
    static const rpc_method rpc_methods[];

    PwmOut(PinName pin, const char* name = nullptr);

    float read();
    void write(float value);
    void period(float seconds);
    void period_ms(int ms);
    void pulsewidth(float seconds);
    void pulsewidth_ms(int ms);

protected:
    uint8_t _channel;
};

}  // namespace kestrevane

#endif
