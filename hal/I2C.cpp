/*
 * Forwards each bus step to the C layer with the handle i2c_init returned at construction.
 */
#include "hal/I2C.h"

namespace kestrevane {

I2C::I2C(PinName sda, PinName scl, const char* name) : Base(name), _i2c(i2c_init(sda, scl)), _hz(100000) {
    i2c_frequency(_i2c, _hz);
}

void I2C::start() { i2c_start(_i2c); }

int I2C::write(int data) { return i2c_byte_write(_i2c, data); }

void I2C::stop() { i2c_stop(_i2c); }

}  // namespace kestrevane
