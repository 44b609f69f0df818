// Every misconfiguration the hardware layer refuses: the message, without a line end, on the
// standard error stream, then the stop with status 1.

#include <functional>

#include "tests/unit/targets/lpc1768/lpc1768_fixture.h"
#include "hal/analogin_api.h"
#include "hal/analogout_api.h"
#include "hal/i2c_api.h"
#include "hal/pinmap.h"
#include "hal/pwmout_api.h"
#include "hal/serial_api.h"
#include "hal/spi_api.h"

namespace kestrevane::testing {
namespace {

// The call is wrapped in a function so that nothing runs while the table is built, only inside the
// death test.
struct FatalCase {
    const char* name;
    std::function<void()> call;
    const char* message;
};

// Two kinds of pin error are kept apart. A pin without the wanted function is "not found", while
// pins that each have it but on different peripherals are a "mis-match", as with p9 on UART 3 and
// p14 on UART 1.
const FatalCase kFatalCases[] = {
    {"AnalogInOnNonAdcPin", [] { analogin_init(p5); }, "pinmap not found for peripheral"},
    {"AnalogOutOnAdcOnlyPin", [] { analogout_init(p17); }, "pinmap not found for peripheral"},
    {"PwmOnNonPwmPin", [] { pwmout_init(p5); }, "pinmap not found for peripheral"},
    {"SerialOnSpiPins", [] { serial_init(p5, p6); }, "pinmap not found for peripheral"},
    {"SerialAcrossUarts", [] { serial_init(p9, p14); }, "pinmap mis-match"},
    {"SerialWithoutPins", [] { serial_init(NC, NC); }, "Serial pinout mapping failed"},
    {"SpiOnNonSpiPin", [] { spi_init(p9, p6, p7, NC); }, "pinmap not found for peripheral"},
    {"SpiAcrossPeripherals", [] { spi_init(p5, p12, p7, NC); }, "pinmap mis-match"},
    {"SpiClockOfOtherPeripheral", [] { spi_init(p5, p6, p13, NC); }, "pinmap mis-match"},
    {"SpiWithoutPins", [] { spi_init(NC, NC, NC, NC); }, "SPI pinout mapping failed"},
    {"SpiBelowSlowestRate", [] { spi_frequency(spi_init(p5, p6, p7, NC), 1476); },
     "Couldn't setup requested SPI frequency"},
    {"I2cOnNonI2cPins", [] { i2c_init(p5, p6); }, "pinmap not found for peripheral"},
    {"I2cAcrossPeripherals", [] { i2c_init(p28, p10); }, "pinmap mis-match"},
    {"I2cWithoutPins", [] { i2c_init(NC, NC); }, "I2C pin mapping failed"},
    {"MergeOfTwoPeripherals", [] { pinmap_merge(0x40010000, 0x4009C000); }, "pinmap mis-match"},
};

class FatalTest : public HardwareLayerTest, public ::testing::WithParamInterface<FatalCase> {};

// The call runs in a child process, so its exit does not end the test run. The anchors reject any
// text before or after the message. The message is used as a regular expression, so a new one
// containing special characters would need escaping.
TEST_P(FatalTest, PrintsItsMessageAndStopsWithStatusOne) {
    const FatalCase& fatal = GetParam();
    EXPECT_EXIT(fatal.call(), ::testing::ExitedWithCode(1), std::string("^") + fatal.message + "$");
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Hal, FatalTest, ::testing::ValuesIn(kFatalCases),
                         [](const ::testing::TestParamInfo<FatalCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kestrevane::testing
