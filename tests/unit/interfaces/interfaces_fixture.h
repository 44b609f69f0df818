#ifndef KESTREVANE_TESTS_UNIT_INTERFACES_INTERFACES_FIXTURE_H
#define KESTREVANE_TESTS_UNIT_INTERFACES_INTERFACES_FIXTURE_H

// Each case runs on a fresh board, drives the peripheral classes through the command
// interpreter (or directly) and looks at the board through its probe.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rpc/Base.h"
#include "rpc/rpc.h"
#include "sim/Board.h"
#include "src/rpc_classes.h"
#include "targets/host/host_board.h"
#include "targets/lpc1768/system_clock.h"

namespace kestrevane::testing {

class InterfacesTest : public ::testing::Test {
protected:
    InterfacesTest() {
        register_rpc_classes();  // again for every case: a second registration changes nothing
        host::use_board(board_.get());
        SystemInit();  // as at reset: the hardware layer counts on the 96 MHz core clock
    }

    ~InterfacesTest() override {
        Base::clear(nullptr, nullptr);
        expect_running();
        host::use_board(nullptr);
    }

    // Removes every object and starts again on a board just out of reset.
    void restart_board() {
        Base::clear(nullptr, nullptr);
        expect_running();
        auto fresh = std::make_unique<sim::Board>();
        host::use_board(fresh.get());
        board_ = std::move(fresh);
        SystemInit();
    }

    void expect_running() {
        EXPECT_FALSE(board_->halted()) << "board halted with status " << board_->halt_status();
    }

    // One command line; the answer as the console would carry it, without the line feed.
    std::string call(const std::string& line) {
        char result[256] = "unwritten";
        rpc(line.c_str(), result);
        return result;
    }

    std::string probe(const std::string& request) { return board_->probe(request); }
    std::string level(const std::string& pin) { return probe("level " + pin); }
    void drive(const std::string& pin, const std::string& how) {
        ASSERT_EQ(probe("drive " + pin + " " + how), "ok");
    }

    std::unique_ptr<sim::Board> board_ = std::make_unique<sim::Board>();
};

}  // namespace kestrevane::testing

#endif
