/*
 * Checks the counter that tells how many Thumb instructions a run of bytes holds. The cases are
 * written as halfwords, code_of turns them into bytes in memory order, and the counter gets a
 * pointer and a length in bytes.
 */
#include "tools/emu/thumb_code.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrevane::testing {
namespace {

// Low byte first, as the core reads it: 0x2018 becomes 0x18, 0x20.
std::vector<uint8_t> code_of(const std::vector<uint16_t>& halfwords) {
    std::vector<uint8_t> code;
    for (uint16_t halfword : halfwords) {
        code.push_back(static_cast<uint8_t>(halfword));
        code.push_back(static_cast<uint8_t>(halfword >> 8));
    }
    return code;
}

// A prefix takes the halfword behind it along, whatever that one holds: in 0xF04F, 0xF000, 0x2000
// the first two make one instruction and 0x2000 the second.
TEST(ThumbInstructionCount, TellsSixteenFromThirtyTwoBitInstructions) {
    const struct {
        const char* name;
        std::vector<uint16_t> halfwords;
        uint32_t instructions;
    } cases[] = {
        {"16-bit only: movs, adds, b .", {0x2018, 0x1C40, 0xE7FE}, 3},
        {"top bits 11100 (b) stay 16-bit", {0xE000, 0xE7FF}, 2},
        {"top bits 11101: ldrd / strd", {0xE9D0, 0x2300}, 1},
        {"top bits 11110: bl", {0xF000, 0xF800}, 1},
        {"top bits 11111: ldr.w", {0xF8D0, 0x3004}, 1},
        {"second halfword looking like a prefix is not counted again", {0xF04F, 0xF000, 0x2000}, 2},
        {"mixed", {0x2001, 0xF04F, 0x0200, 0xBEAB}, 3},
        {"empty", {}, 0},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> code = code_of(c.halfwords);
        EXPECT_EQ(emu::thumb_instruction_count(code.data(), code.size()), c.instructions) << c.name;
    }
}

TEST(ThumbInstructionCount, IgnoresATrailingOddByte) {
    const uint8_t code[] = {0x18, 0x20, 0x00};
    EXPECT_EQ(emu::thumb_instruction_count(code, sizeof code), 1u);
}

}  // namespace
}  // namespace kestrevane::testing
