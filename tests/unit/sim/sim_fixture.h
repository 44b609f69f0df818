#ifndef KESTREVANE_TESTS_UNIT_SIM_SIM_FIXTURE_H
#define KESTREVANE_TESTS_UNIT_SIM_SIM_FIXTURE_H

// A fresh board driven the way firmware drives it: register accesses with the chip's names.

#include <gtest/gtest.h>

#include <string>

#include "chip/lpc1768.h"
#include "sim/Board.h"

namespace kestrevane::testing {

using namespace lpc1768;

class BoardModelTest : public ::testing::Test {
public:  // the case tables call the helpers
    sim::Board board;

    uint32_t r32(uint32_t address) { return board.read(address, 4); }
    void w32(uint32_t address, uint32_t value) { board.write(address, value, 4); }
    std::string probe(const std::string& request) { return board.probe(request); }

    void pll_feed() {
        w32(SC_BASE + SC_PLL0FEED, PLLFEED_FIRST);
        w32(SC_BASE + SC_PLL0FEED, PLLFEED_SECOND);
    }
    // 96 MHz from the 12 MHz crystal: M = 16, N = 1, divider 4. Peripheral clocks must be
    // chosen before (pclk_full).
    void clock_at_96mhz() {
        w32(SC_BASE + SC_FLASHCFG, FLASHCFG_100MHZ);
        run_from_pll(16, 4);
    }
    // The core clock from the crystal through PLL0: 12 MHz * 2 * m / cpu_divider.
    void run_from_pll(uint32_t m, uint32_t cpu_divider) {
        w32(SC_BASE + SC_SCS, SCS_OSCEN);
        w32(SC_BASE + SC_CLKSRCSEL, CLKSRCSEL_MAIN_OSC);
        w32(SC_BASE + SC_CCLKCFG, cpu_divider - 1);
        w32(SC_BASE + SC_PLL0CFG, m - 1);
        pll_feed();
        w32(SC_BASE + SC_PLL0CON, PLL0CON_PLLE0);
        pll_feed();
        while (!(r32(SC_BASE + SC_PLL0STAT) & PLL0STAT_PLOCK0)) {
        }
        w32(SC_BASE + SC_PLL0CON, PLL0CON_PLLE0 | PLL0CON_PLLC0);
        pll_feed();
    }
    void pclk_full(uint32_t pclksel_offset, uint32_t shift) {
        uint32_t address = SC_BASE + pclksel_offset;
        w32(address, (r32(address) & ~(PCLKSEL_FIELD_MASK << shift)) | (PCLKSEL_CCLK << shift));
    }
    // Blocks off at reset (ADC, TIMER2/3, UART2/3) need their PCONP bit.
    void power_on(uint32_t pconp_bit) { w32(SC_BASE + SC_PCONP, r32(SC_BASE + SC_PCONP) | pconp_bit); }
    void open_drain(unsigned port, unsigned pin) {
        uint32_t address = PINCON_BASE + PINCON_PINMODE_OD0 + PINCON_REGISTER_STRIDE * port;
        w32(address, r32(address) | (1u << pin));
    }
    void select_function(unsigned port, unsigned pin, uint32_t function) {
        uint32_t address = PINCON_BASE + PINCON_PINSEL0 + PINCON_REGISTER_STRIDE * pincon_register_index(port, pin);
        uint32_t shift = pincon_field_shift(pin);
        w32(address, (r32(address) & ~(PINCON_FIELD_MASK << shift)) | (function << shift));
    }
    void select_mode(unsigned port, unsigned pin, uint32_t mode) {
        uint32_t address = PINCON_BASE + PINCON_PINMODE0 + PINCON_REGISTER_STRIDE * pincon_register_index(port, pin);
        uint32_t shift = pincon_field_shift(pin);
        w32(address, (r32(address) & ~(PINCON_FIELD_MASK << shift)) | (mode << shift));
    }
    void route_console() {
        select_function(0, 2, FUNC_P0_2_TXD0);
        select_function(0, 3, FUNC_P0_3_RXD0);
        w32(UART0_BASE + UART_FCR, FCR_FIFO_ENABLE);
    }
};

}  // namespace kestrevane::testing

#endif
