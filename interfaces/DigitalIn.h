/*
 * Declares a pin object that RPC creates through its static class record and calls through its
 * method table.
 */
#ifndef KESTREVANE_INTERFACES_DIGITALIN_H
#define KESTREVANE_INTERFACES_DIGITALIN_H

#include "hal/PinNames.h"
#include "hal/gpio_api.h"
#include "rpc/Base.h"

namespace kestrevane {

// One GPIO pin read as an input with pull-down.
class DigitalIn : public Base {
public:
    static rpc_class* get_rpc_class() { return &rpc_record; }
    const rpc_method* get_rpc_methods() override { return rpc_methods; }
    static rpc_class rpc_record;
    static const rpc_method rpc_methods[];

    DigitalIn(PinName pin, const char* name = nullptr);

    int read();

protected:
    // Without a port pin this holds NC and zeros, and read then gives 0.
    gpio_pin_t _gpio;
};

}  // namespace kestrevane

#endif
