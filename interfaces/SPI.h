#ifndef KESTREVANE_INTERFACES_SPI_H
#define KESTREVANE_INTERFACES_SPI_H

#include "hal/PinNames.h"
#include "hal/spi_api.h"
#include "rpc/Base.h"

namespace kestrevane {

// SPI master on SSP0 or SSP1. Several objects may share one peripheral with settings of
// their own: `_owner` remembers whose settings the hardware holds, and a transfer re-applies
// this object's settings only when another object configured the hardware last.
class SPI : public Base {
public:
    static rpc_class* get_rpc_class() { return &rpc_record; }
    const rpc_method* get_rpc_methods() override { return methods; }
    static rpc_class rpc_record;
    static const rpc_method methods[];

    SPI(PinName mosi, PinName miso, PinName sclk, const char* name = nullptr);

    // Frames of 4 to 16 bits, modes 0 to 3; other values leave the settings unchanged.
    void format(int bits, int mode);
    // A rate of 0 Hz or below leaves the setting unchanged.
    void frequency(int hz);
    virtual int write(int value);

protected:
    void aquire();

    spi_t _spi;
    int _bits;
    int _mode;
    int _hz;

    // Only compared with `this`, never dereferenced: it may outlive the object it names.
    static const SPI* _owner;
};

}  // namespace kestrevane

#endif
