#include "interfaces/SPI.h"

#include "rpc/rpc.h"

namespace kestrevane {

namespace {
constexpr int kResetBits = 8;
constexpr int kResetMode = 0;
constexpr int kResetHz = 1000000;
constexpr int kMaster = 0;
}  // namespace

const SPI* SPI::_owner = nullptr;

SPI::SPI(PinName mosi, PinName miso, PinName sclk, const char* name)
    : Base(name),
      _spi(spi_init(port_pin_or_nc(mosi), port_pin_or_nc(miso), port_pin_or_nc(sclk), NC)),
      _bits(kResetBits),
      _mode(kResetMode),
      _hz(kResetHz) {
    spi_format(_spi, _bits, _mode, kMaster);
    spi_frequency(_spi, _hz);
    _owner = this;
}

// The hardware layer keeps its old settings for values outside these ranges; refused here
// too, so that what this object stores is always what it can put into the hardware.
void SPI::format(int bits, int mode) {
    if (bits < 4 || bits > 16 || mode < 0 || mode > 3) return;
    _bits = bits;
    _mode = mode;
    _owner = nullptr;
    aquire();
}

void SPI::frequency(int hz) {
    if (hz <= 0) return;
    _hz = hz;
    _owner = nullptr;
    aquire();
}

int SPI::write(int value) {
    aquire();
    return spi_master_write(_spi, value);
}

// Format first: setting the format clears the bit-rate divider.
void SPI::aquire() {
    if (_owner == this) return;
    spi_format(_spi, _bits, _mode, kMaster);
    spi_frequency(_spi, _hz);
    _owner = this;
}

const rpc_method SPI::methods[] = {
    {"format", &rpc_method_caller<SPI, int, int, &SPI::format>},
    {"frequency", &rpc_method_caller<SPI, int, &SPI::frequency>},
    {"write", &rpc_method_caller<int, SPI, int, &SPI::write>},
    rpc_method_end(&rpc_super<Base>),
};

rpc_class SPI::rpc_record =
    rpc_class_with_new<&rpc_constructor<SPI, PinName, PinName, PinName, const char*>>("SPI");

}  // namespace kestrevane
