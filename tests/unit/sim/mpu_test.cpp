// The MPU's registers as the firmware's stack guard writes them, and the ranges kestrevane-emu
// is told to forbid.

#include "tests/unit/sim/sim_fixture.h"

namespace kestrevane::testing {
namespace {

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

class MpuTest : public BoardModelTest {
protected:
    // RNR has to come first, since RBAR and RASR act on the region it selects.
    void region(uint32_t number, uint32_t base, uint32_t attributes) {
        w32(MPU_BASE + MPU_RNR, number);
        w32(MPU_BASE + MPU_RBAR, base);
        w32(MPU_BASE + MPU_RASR, attributes);
    }
    // A SIZE field of n means 2^(n+1) bytes, so 9 gives 1024. The access bits stay 0, which is
    // what denies access.
    static constexpr uint32_t kNoAccess1K = MPU_RASR_ENABLE | (9u << MPU_RASR_SIZE_SHIFT) | MPU_RASR_XN;
};

TEST_F(MpuTest, OnlyEnabledNoAccessRegionsOfAnEnabledMpuAreForbidden) {
    EXPECT_EQ(r32(MPU_BASE + MPU_TYPE), 8u << MPU_TYPE_DREGION_SHIFT);
    region(0, 0x10006000, kNoAccess1K);
    region(1, 0x10000000, MPU_RASR_ENABLE | (14u << MPU_RASR_SIZE_SHIFT) | (3u << MPU_RASR_AP_SHIFT));  // full access
    // The same attributes without the enable bit, so this region must stay out of the list even
    // once the MPU is on.
    region(2, 0x2007C000, kNoAccess1K & ~MPU_RASR_ENABLE);
    EXPECT_EQ(board.no_access_ranges(), Ranges{}) << "the MPU is off";
    w32(MPU_BASE + MPU_CTRL, MPU_CTRL_ENABLE | MPU_CTRL_PRIVDEFENA);
    // The ranges are half-open: 0x10006000 plus 1024 bytes ends before 0x10006400.
    EXPECT_EQ(board.no_access_ranges(), (Ranges{{0x10006000, 0x10006400}}));
    // RBAR with VALID picks the region itself.
    w32(MPU_BASE + MPU_RBAR, 0x10007000 | MPU_RBAR_VALID | 3);
    // SIZE 4 is 2^5 = 32 bytes, the smallest region allowed.
    w32(MPU_BASE + MPU_RASR, MPU_RASR_ENABLE | (4u << MPU_RASR_SIZE_SHIFT));
    EXPECT_EQ(r32(MPU_BASE + MPU_RNR), 3u);
    EXPECT_EQ(board.no_access_ranges(), (Ranges{{0x10006000, 0x10006400}, {0x10007000, 0x10007020}}));
    EXPECT_FALSE(board.memory_faults_enabled());
    w32(SCB_BASE + SCB_SHCSR, SHCSR_MEMFAULTENA);
    EXPECT_TRUE(board.memory_faults_enabled());
}

TEST_F(MpuTest, WritesTheChipDoesNotDefineHaltTheBoard) {
    // Region numbers run from 0 to 7, and SIZE 3 would mean 16 bytes.
    const struct {
        const char* what;
        uint32_t offset, value;
    } cases[] = {
        {"a ninth region", MPU_RNR, 8},
        {"a ninth region through RBAR", MPU_RBAR, 0x10000000 | MPU_RBAR_VALID | 9},
        {"a region below 32 bytes", MPU_RASR, MPU_RASR_ENABLE | (3u << MPU_RASR_SIZE_SHIFT)},
    };
    for (const auto& c : cases) {
        sim::Board fresh;
        // The MPU is still off on a new board, so the halt comes from the write itself and not
        // from a region taking effect.
        fresh.write(MPU_BASE + c.offset, c.value, 4);
        EXPECT_EQ(fresh.probe("state"), "halted 3") << c.what;
    }
}

}  // namespace
}  // namespace kestrevane::testing
