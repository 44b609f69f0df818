/*
 * Checks analogue input and output from both ends. For input, the probe sets a pin voltage and the
 * object's answers must match the conversion; for output, a call writes a value and the probe
 * reads the converter back. The later tests show that AnalogOut objects hold no value of their
 * own: they share one converter, which each creation resets.
 */
#include <cstdio>
#include <string>

#include "interfaces/AnalogIn.h"
#include "interfaces/AnalogOut.h"
#include "tests/unit/interfaces/interfaces_fixture.h"

namespace kestrevane::testing {
namespace {

class AnalogTest : public InterfacesTest {
protected:
    // A voltage that the 12-bit converter reads as `result`, away from the rounding edges.
    void set_conversion_result(const std::string& pin, int result) {
        // A quarter step above the result survives rounding or truncation: 2048 gives 2048.25 *
        // 3.3 / 4095, about 1.6506 V. Full scale uses 3.3 V itself, as a quarter step more would
        // exceed it.
        const double volts = result == 4095 ? 3.3 : (result + 0.25) * 3.3 / 4095.0;
        char request[64];
        std::snprintf(request, sizeof request, "voltage %s %.9f", pin.c_str(), volts);
        ASSERT_EQ(probe(request), "ok");
    }
};

TEST_F(AnalogTest, AnalogInReadsTheWorkedValues) {
    struct Case {
        int result;
        const char* read;
        const char* read_u16;
    };
    // read is result / 4095 in float precision. read_u16 fits the 12 bits shifted up by four with
    // the top four repeated below: 2048 gives 32768 + 8 = 32776, and 4095 reaches 65535.
    const Case cases[] = {
        {0, "0", "0"},
        {1, "0.00024420025874860585", "16"},
        {2048, "0.50012212991714478", "32776"},
        {4095, "1", "65535"},
    };
    ASSERT_EQ(call("/AnalogIn/new p20 pot"), "pot");
    EXPECT_EQ(probe("function p20"), "adc0.5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        set_conversion_result("p20", c.result);
        EXPECT_EQ(call("/pot/read"), c.read);
        EXPECT_EQ(call("/pot/read_u16"), c.read_u16);
    }
}

TEST_F(AnalogTest, EveryReadConvertsAgainOnItsOwnChannel) {
    ASSERT_EQ(call("/AnalogIn/new p15 a"), "a");
    ASSERT_EQ(call("/AnalogIn/new p16 b"), "b");
    set_conversion_result("p15", 4095);
    set_conversion_result("p16", 0);
    EXPECT_EQ(call("/a/read_u16"), "65535");
    EXPECT_EQ(call("/b/read_u16"), "0");
    // The voltages change with no new object made, so a result kept from the first reads would
    // show.
    set_conversion_result("p15", 1);
    set_conversion_result("p16", 2048);
    EXPECT_EQ(call("/a/read_u16"), "16");
    EXPECT_EQ(call("/b/read_u16"), "32776");
}

TEST_F(AnalogTest, AnalogInWithoutAPinAnswersZero) {
    AnalogIn nothing(NC);
    EXPECT_EQ(nothing.read(), 0.0f);
    EXPECT_EQ(nothing.read_u16(), 0);
}

TEST_F(AnalogTest, AnalogOutWritesTheWorkedValues) {
    struct Case {
        const char* command;
        const char* dac;
        const char* read;
    };
    // The converter has 10 bits and fractions are cut: 0.5 * 1023 = 511.5 gives 511, which reads
    // back as 511 / 1023. write limits its value to 0 through 1, while write_u16 drops the low six
    // bits, so 64 gives 1 and 63 gives 0.
    const Case cases[] = {
        {"write 0.5", "511", "0.4995112419128418"},
        {"write 1", "1023", "1"},
        {"write 1.5", "1023", "1"},
        {"write -0.2", "0", "0"},
        {"write abc", "0", "0"},
        {"write_u16 64", "1", "0.00097751710563898087"},
        {"write_u16 63", "0", "0"},
        {"write_u16 65535", "1023", "1"},
        {"write_u16 65536", "0", "0"},  // the argument codec cuts it to 0
    };
    ASSERT_EQ(call("/AnalogOut/new p18 dac"), "dac");
    EXPECT_EQ(probe("function p18"), "dac");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        call("/dac/write 0.25");  // a value none of the cases leaves behind
        EXPECT_EQ(call(std::string("/dac/") + c.command), "");
        EXPECT_EQ(probe("dac"), c.dac);
        EXPECT_EQ(call("/dac/read"), c.read);
    }
}

TEST_F(AnalogTest, AnalogOutObjectsShareTheConverterAndCreationResetsIt) {
    ASSERT_EQ(call("/AnalogOut/new p18 first"), "first");
    ASSERT_EQ(call("/AnalogOut/new p18 second"), "second");
    call("/first/write 1");
    // The second object never wrote, so its answer must come from the shared converter.
    EXPECT_EQ(call("/second/read"), "1");
    call("/second/write_u16 32768");
    EXPECT_EQ(probe("dac"), "512");
    EXPECT_EQ(call("/first/read"), call("/second/read"));

    ASSERT_EQ(call("/AnalogOut/new p18 third"), "third");
    EXPECT_EQ(probe("dac"), "0");
    // An older object sees the reset too, although its own last write was 1.
    EXPECT_EQ(call("/first/read"), "0");
}

// The platform ignores the channel, so an object made on NC shares the one converter too.
TEST_F(AnalogTest, AnalogOutOnNcDrivesTheConverterLikeAnyOther) {
    ASSERT_EQ(call("/AnalogOut/new p18 dac"), "dac");
    call("/dac/write 0.5");
    ASSERT_EQ(call("/AnalogOut/new NC nowhere"), "nowhere");
    EXPECT_EQ(probe("dac"), "0") << "creation resets the converter, as for every AnalogOut";
    call("/nowhere/write 0.5");
    EXPECT_EQ(probe("dac"), "511");
    EXPECT_EQ(call("/nowhere/read"), "0.4995112419128418");
    // Writes now cross in both directions, each read back through the other object.
    call("/nowhere/write_u16 65535");
    EXPECT_EQ(call("/dac/read"), "1");
    call("/dac/write_u16 64");
    EXPECT_EQ(call("/nowhere/read"), "0.00097751710563898087");
}

}  // namespace
}  // namespace kestrevane::testing
