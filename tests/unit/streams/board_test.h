#ifndef KESTREVANE_TESTS_UNIT_STREAMS_BOARD_TEST_H
#define KESTREVANE_TESTS_UNIT_STREAMS_BOARD_TEST_H

#include <gtest/gtest.h>

#include <string>

#include "sim/Board.h"
#include "targets/host/host_board.h"
#include "targets/lpc1768/system_clock.h"

// Each case on a fresh board under the register seam, its clock set up as at reset.
class BoardTest : public ::testing::Test {
protected:
    BoardTest() {
        host::use_board(&board_);
        SystemInit();
    }
    ~BoardTest() override {
        EXPECT_FALSE(board_.halted()) << "board halted with status " << board_.halt_status();
        host::use_board(nullptr);
    }

    std::string probe(const std::string& request) { return board_.probe(request); }

    sim::Board board_;
};

#endif
