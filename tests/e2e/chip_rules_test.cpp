// The board model is as strict as the chip: a register sequence the chip forbids (a PCLKSEL
// change once PLL0 runs, a block used before its PCONP bit, I2C on push-pull pins, a divider
// outside its range) halts the board with a fault report and status 3 on either engine. The
// firmware drives every block it has through commands here and must leave the board running.

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace kestrevane::testing {
namespace {

TEST_F(EngineTest, CommandsDriveEveryBlockWithinTheChipsRules) {
    // Reaching the banner and 115200 baud already took the clock start-up, UART0 and the
    // display's I2C2 transfers.
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"/Serial/new p13 p14 s1", "s1"},   {"/s1/putc 65", "65"},
        {"/Serial/new p28 p27 s2", "s2"},   {"/s2/baud 115200", ""},  {"/s2/putc 66", "66"},
        {"/Serial/new p9 p10 s3", "s3"},    {"/s3/baud 2500000", ""}, {"/s3/putc 67", "67"},
        {"/SPI/new p5 p6 p7 spi1", "spi1"}, {"/spi1/frequency 48000000", ""}, {"/spi1/write 7", "7"},
        {"/SPI/new p11 p12 p13 spi0", "spi0"}, {"/spi0/frequency 100000", ""}, {"/spi0/write 9", "9"},
        {"/AnalogOut/new p18 out", "out"},  {"/out/write 0.5", ""},
        {"/PwmOut/new p21 pwm", "pwm"},     {"/pwm/write 0.25", ""},
        {"/Timer/new t", "t"},              {"/t/start", ""},
        {"/AnalogIn/new p20 pot", "pot"},
    };
    for (const auto& [line, answer] : lines) {
        board.send(line);
        EXPECT_EQ(board.answer(), answer) << "after " << line;
    }
    ASSERT_EQ(board.probe("voltage p20 3.3"), "ok");
    board.send("/pot/read_u16");
    EXPECT_EQ(board.answer(), "65535");
    EXPECT_EQ(board.probe("uart 1 sent"), "A");
    EXPECT_EQ(board.probe("uart 3 sent"), "C");
    // A halted board no longer answers its probe; the failure then shows the fault's report.
    EXPECT_TRUE(board.wait_for_state("waiting uart 0")) << "the board goes on reading commands";
}

// PWM1 takes a new pulse at the end of the period under way, as its latch makes the chip take
// it: with a period of a second the probe sees the old values until the second has passed.
TEST_F(EngineTest, APwmPulseWrittenTakesEffectAtTheNextPeriod) {
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"/PwmOut/new p21 pw", "pw"}, {"/pw/period 1", ""}, {"/pw/write 0.25", ""}, {"/pw/read", "0.25"}};
    for (const auto& [line, answer] : lines) {
        board.send(line);
        EXPECT_EQ(board.answer(), answer) << "after " << line;
    }
    // p21 is PWM1.6; 24 MHz counter ticks.
    EXPECT_EQ(board.probe("pwm"), "24000000 0 0 0 0 0 0") << "the period under way keeps its pulse";
    EXPECT_EQ(board.probe("level p21"), "0");
    ASSERT_EQ(board.probe("time advance 1000000"), "ok");
    EXPECT_EQ(board.probe("pwm"), "24000000 0 0 0 0 0 6000000");
    EXPECT_EQ(board.probe("level p21"), "1") << "early in the next period";
}

}  // namespace
}  // namespace kestrevane::testing
