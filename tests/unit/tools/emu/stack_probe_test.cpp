// The probe's `stack` on kestrevane-emu: the deepest use, read from the image's RAM as the lowest
// word of the stack's region that no longer holds the paint; the region and the paint come from
// the image's symbols.

#include <gtest/gtest.h>

#include "sim/Board.h"
#include "tests/unit/tools/emu/code_image.h"
#include "tests/unit/tools/emu/elf_symbols.h"
#include "tools/emu/Emulator.h"

namespace kestrevane::testing {
namespace {

// Stores a word at 0x10000100, then exits. Unwritten RAM is zero: the paint of these images.
const std::vector<uint8_t> kStoresAWord = image_with_code({
    0x4803,          // ldr r0, =0x10000100
    0x4904,          // ldr r1, =0x10000340
    0x6001,          // str r1, [r0]
    0x4904,          // ldr r1, =0x20026 (ADP_Stopped_ApplicationExit)
    0x2018,          // movs r0, #0x18 (SYS_EXIT)
    0xBEAB, 0xE7FE,  // bkpt 0xab ; b .
    0x0000,          // literal alignment
    0x0100, 0x1000, 0x0340, 0x1000, 0x0026, 0x0002,
});

std::vector<uint8_t> elf_of(const Symbols& symbols) {
    return with_symbols(build({{0x0, 0x0, kStoresAWord}}), symbols);
}

TEST(StackProbeTest, AnswersTheDeepestUseAndTheRegionsSize) {
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        const char* answer;
    } cases[] = {
        {"the word 256 bytes below the top",
         elf_of({{"__stack_limit", 0x10000000}, {"__stack_top", 0x10000200}, {"__stack_paint", 0}}), "256 512"},
        {"a region the store missed",
         elf_of({{"__stack_limit", 0x10000200}, {"__stack_top", 0x10000400}, {"__stack_paint", 0}}), "0 512"},
        {"another paint: every word is used",
         elf_of({{"__stack_limit", 0x10000000}, {"__stack_top", 0x10000200}, {"__stack_paint", 0xA5C35AC3}}),
         "512 512"},
        {"a raw binary", kStoresAWord, "error: the image names no painted stack (a .bin has no symbols)"},
        {"an ELF without the paint", elf_of({{"__stack_limit", 0x10000000}, {"__stack_top", 0x10000200}}),
         "error: the image names no painted stack (a .bin has no symbols)"},
    };
    for (const auto& c : cases) {
        sim::Board board;
        emu::Emulator emulator(board);
        ASSERT_EQ(emulator.load(c.file), "") << c.name;
        emulator.run();
        ASSERT_EQ(board.probe("state"), "halted 0") << c.name;
        EXPECT_EQ(board.probe("stack"), c.answer) << c.name;
    }
}

TEST(StackProbeTest, TheNativeBoardHasNoStackReading) {
    sim::Board board;
    EXPECT_EQ(board.probe("stack"), "error: not measured");
    {
        emu::Emulator emulator(board);
        ASSERT_EQ(emulator.load(elf_of({{"__stack_limit", 0x10000000}, {"__stack_top", 0x10000200}, {"__stack_paint", 0}})), "");
        emulator.run();
        EXPECT_EQ(board.probe("stack"), "256 512");
    }
    EXPECT_EQ(board.probe("stack"), "error: not measured") << "the reader leaves with the emulator";
}

}  // namespace
}  // namespace kestrevane::testing
