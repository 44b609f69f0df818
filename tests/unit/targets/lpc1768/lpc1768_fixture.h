#ifndef KESTREVANE_TESTS_UNIT_TARGETS_LPC1768_LPC1768_FIXTURE_H
#define KESTREVANE_TESTS_UNIT_TARGETS_LPC1768_LPC1768_FIXTURE_H

// Each test drives the hardware layer against a fresh board model with the clock already set up
// as at reset. A board halt (the fatal stop, or the model refusing an access) ends the process
// with the halt's status, which is what the death tests look for.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "sim/Board.h"
#include "targets/host/host_board.h"
#include "targets/lpc1768/system_clock.h"

namespace kestrevane::testing {

// A float as the command interface prints it ("%.17g" of the value widened to double).
inline std::string printed(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", static_cast<double>(value));
    return text;
}

class HardwareLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The board model may run threads of its own; re-run the test binary for each death test.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        board_.configure(options());
        board_.on_halt([](int status, const std::string& report) {
            // stdout, so the death tests' view of the standard error stream stays the message alone.
            std::printf("board halted (%d): %s\n", status, report.c_str());
            std::fflush(stdout);
            std::fflush(stderr);
            _exit(status);
        });
        host::use_board(&board_);
        SystemInit();
    }

    void TearDown() override { host::use_board(nullptr); }

    virtual sim::BoardOptions options() const { return sim::BoardOptions{}; }

    std::string probe(const std::string& request) { return board_.probe(request); }

    long probe_number(const std::string& request) { return std::strtol(probe(request).c_str(), nullptr, 10); }

    // The numbers of a space-separated answer, e.g. of "pwm".
    std::vector<unsigned long> probe_numbers(const std::string& request) {
        std::istringstream answer(probe(request));
        std::vector<unsigned long> numbers;
        for (unsigned long n; answer >> n;) {
            numbers.push_back(n);
        }
        return numbers;
    }

    sim::Board board_;
};

}  // namespace kestrevane::testing

#endif
