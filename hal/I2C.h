#ifndef KESTREVANE_HAL_I2C_H
#define KESTREVANE_HAL_I2C_H

#include "hal/i2c_api.h"
#include "rpc/Base.h"

namespace kestrevane {

/* I2C bus master on the peripheral its pins select; 100 kHz after construction. */
class I2C : public Base {
public:
    I2C(PinName sda, PinName scl, const char* name = nullptr);

    void start();
    int write(int data);
    void stop();

protected:
    I2CName _i2c;
    int _hz;
};

}  // namespace kestrevane

#endif
