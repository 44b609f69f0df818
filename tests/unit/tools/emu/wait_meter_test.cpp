/*
 * Feeds short access histories to the meter that measures how many instructions a run spends
 * polling. Each case replays its reads and writes in order into a fresh meter and then compares
 * the total.
 */
#include "tools/emu/WaitMeter.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrevane::testing {
namespace {

// One peripheral access in a run: a read of `address`, or a write, at an instruction count.
struct Access {
    bool read;
    uint32_t address;
    // The run's total so far, not the distance from the access before.
    uint64_t instructions;
};

constexpr uint32_t kLsr = 0x4000C014;
constexpr uint32_t kThr = 0x4000C000;
constexpr uint32_t kTimerCounter = 0x40094008;

// A read of the same address as the access just before adds the instructions between the two.
// Polls at 10, 14 and 18 give 4 + 4 = 8, and the write at 20 adds nothing; the two waits give 7 +
// 3 = 10.
TEST(WaitMeter, CountsOnlyTheRepeatsOfABusyWait) {
    const struct {
        const char* name;
        std::vector<Access> accesses;
        uint64_t waiting;
    } cases[] = {
        {"single reads are work", {{true, kLsr, 10}, {false, kThr, 12}, {true, kLsr, 30}}, 0},
        {"a status poll until ready, then the write", {{true, kLsr, 10}, {true, kLsr, 14}, {true, kLsr, 18}, {false, kThr, 20}}, 8},
        {"another register breaks the streak", {{true, kLsr, 10}, {true, kTimerCounter, 15}, {true, kLsr, 20}}, 0},
        {"a write breaks the streak", {{true, kLsr, 10}, {false, kThr, 12}, {true, kLsr, 16}, {true, kLsr, 21}}, 5},
        {"two waits add up", {{true, kTimerCounter, 0}, {true, kTimerCounter, 7}, {false, kThr, 8}, {true, kLsr, 9}, {true, kLsr, 12}}, 10},
    };
    for (const auto& c : cases) {
        emu::WaitMeter meter;
        for (const Access& access : c.accesses) {
            if (access.read) {
                meter.peripheral_read(access.address, access.instructions);
            } else {
                meter.peripheral_write();
            }
        }
        EXPECT_EQ(meter.waiting(), c.waiting) << c.name;
    }
}

}  // namespace
}  // namespace kestrevane::testing
