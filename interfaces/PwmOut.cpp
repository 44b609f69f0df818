/*
 * Obtains a channel number once, at construction, and forwards every later PWM call to the
 * hardware layer with it; text commands reach the same methods through the table.
 */
#include "interfaces/PwmOut.h"

#include "hal/pwmout_api.h"
#include "rpc/rpc.h"

namespace kestrevane {

PwmOut::PwmOut(PinName pin, const char* name)
    : Base(name), _channel(pwmout_init(port_pin_or_nc(pin))) {}

// The hardware layer ignores the channel of NC: such an object changes nothing and reads 0.
float PwmOut::read() { return pwmout_read(_channel); }

void PwmOut::write(float value) { pwmout_write(_channel, value); }

void PwmOut::period(float seconds) { pwmout_period(_channel, seconds); }

void PwmOut::period_ms(int ms) { pwmout_period_ms(_channel, ms); }

void PwmOut::pulsewidth(float seconds) { pwmout_pulsewidth(_channel, seconds); }

void PwmOut::pulsewidth_ms(int ms) { pwmout_pulsewidth_ms(_channel, ms); }

// An adapter names the result type before the class only when there is a result, so "read" starts
// with float and the void setters start with PwmOut.
const rpc_method PwmOut::rpc_methods[] = {
    {"read", &rpc_method_caller<float, PwmOut, &PwmOut::read>},
    {"write", &rpc_method_caller<PwmOut, float, &PwmOut::write>},
    {"period", &rpc_method_caller<PwmOut, float, &PwmOut::period>},
    {"period_ms", &rpc_method_caller<PwmOut, int, &PwmOut::period_ms>},
    {"pulsewidth", &rpc_method_caller<PwmOut, float, &PwmOut::pulsewidth>},
    {"pulsewidth_ms", &rpc_method_caller<PwmOut, int, &PwmOut::pulsewidth_ms>},
    rpc_method_end(&rpc_super<Base>),
};

// "new" decodes the pin, then the name; without a name the object gets a generated one.
rpc_class PwmOut::rpc_record =
    rpc_class_with_new<&rpc_constructor<PwmOut, PinName, const char*>>("PwmOut");

}  // namespace kestrevane
