#ifndef KESTREVANE_TESTS_UNIT_STREAMS_STREAMS_FIXTURE_H
#define KESTREVANE_TESTS_UNIT_STREAMS_STREAMS_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "sim/Board.h"
#include "targets/host/host_board.h"
#include "targets/lpc1768/system_clock.h"

namespace kestrevane::testing {

// Each case on a fresh board under the register seam, its clock set up as at reset.
class StreamsTest : public ::testing::Test {
protected:
    StreamsTest() {
        host::use_board(&board_);
        SystemInit();
    }
    ~StreamsTest() override {
        EXPECT_FALSE(board_.halted()) << "board halted with status " << board_.halt_status();
        host::use_board(nullptr);
    }

    std::string probe(const std::string& request) { return board_.probe(request); }

    sim::Board board_;
};

}  // namespace kestrevane::testing

#endif
