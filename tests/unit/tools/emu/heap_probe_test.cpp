// The probe's `heap` on kestrevane-emu: the break read from the image's RAM by its symbol.

#include <gtest/gtest.h>

#include "sim/Board.h"
#include "tests/unit/tools/emu/code_image.h"
#include "tests/unit/tools/emu/elf_symbols.h"
#include "tools/emu/Emulator.h"

namespace kestrevane::testing {
namespace {

constexpr uint32_t kBreakVariable = 0x10000100;
constexpr uint32_t kHeapStart = 0x10000300;

// Stores 0x10000340 into the break variable, then exits.
const std::vector<uint8_t> kMovesTheBreak = image_with_code({
    0x4803,          // ldr r0, =kBreakVariable
    0x4904,          // ldr r1, =0x10000340
    0x6001,          // str r1, [r0]
    0x4904,          // ldr r1, =0x20026 (ADP_Stopped_ApplicationExit)
    0x2018,          // movs r0, #0x18 (SYS_EXIT)
    0xBEAB, 0xE7FE,  // bkpt 0xab ; b .
    0x0000,          // literal alignment
    0x0100, 0x1000, 0x0340, 0x1000, 0x0026, 0x0002,
});
constexpr uint32_t kLocalEndVariable = 0x10000104;
// The heap moved on to the AHB SRAM: the local piece ended at 0x10000340 and the break stands
// 0x10 above the bank's start. Then exits.
const std::vector<uint8_t> kMovesOnToTheAhbSram = image_with_code({
    0x4804,          // ldr r0, =kBreakVariable
    0x4905,          // ldr r1, =0x2007C010
    0x6001,          // str r1, [r0]
    0x4805,          // ldr r0, =kLocalEndVariable
    0x4905,          // ldr r1, =0x10000340
    0x6001,          // str r1, [r0]
    0x4905,          // ldr r1, =0x20026 (ADP_Stopped_ApplicationExit)
    0x2018,          // movs r0, #0x18 (SYS_EXIT)
    0xBEAB, 0xE7FE,  // bkpt 0xab ; b .
    0x0100, 0x1000, 0xC010, 0x2007, 0x0104, 0x1000, 0x0340, 0x1000, 0x0026, 0x0002,
});
// Exits at once: the break variable keeps the zero of unwritten RAM.
const std::vector<uint8_t> kLeavesTheBreak = image_with_code({
    0x4901,          // ldr r1, =0x20026
    0x2018,          // movs r0, #0x18
    0xBEAB, 0xE7FE,  // bkpt 0xab ; b .
    0x0026, 0x0002,
});

std::vector<uint8_t> elf_of(const std::vector<uint8_t>& code, const Symbols& symbols) {
    return with_symbols(build({{0x0, 0x0, code}}), symbols);
}

const Symbols kBothSymbols = {{"__heap_start", kHeapStart}, {"kv_heap_break", kBreakVariable}};
const Symbols kAllSymbols = {
    {"__heap_start", kHeapStart}, {"kv_heap_break", kBreakVariable}, {"kv_heap_local_end", kLocalEndVariable}};

TEST(HeapProbeTest, AnswersTheBreakAndTheBytesAboveTheHeapStart) {
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        const char* answer;
    } cases[] = {
        {"a moved break", elf_of(kMovesTheBreak, kBothSymbols), "0x10000340 64"},
        {"a break still in the local SRAM", elf_of(kMovesTheBreak, kAllSymbols), "0x10000340 64"},
        {"a break in the AHB SRAM: both pieces count", elf_of(kMovesOnToTheAhbSram, kAllSymbols), "0x2007C010 80"},
        {"a break below the heap (data not yet copied)", elf_of(kLeavesTheBreak, kBothSymbols),
         "error: the heap break is not set yet"},
        {"a raw binary", kMovesTheBreak, "error: the image names no heap break (a .bin has no symbols)"},
        {"an ELF without the break's name", elf_of(kMovesTheBreak, {{"__heap_start", kHeapStart}}),
         "error: the image names no heap break (a .bin has no symbols)"},
    };
    for (const auto& c : cases) {
        sim::Board board;
        emu::Emulator emulator(board);
        ASSERT_EQ(emulator.load(c.file), "") << c.name;
        emulator.run();
        ASSERT_EQ(board.probe("state"), "halted 0") << c.name;
        EXPECT_EQ(board.probe("heap"), c.answer) << c.name;
    }
}

TEST(HeapProbeTest, TheNativeBoardHasNoHeapReading) {
    sim::Board board;
    EXPECT_EQ(board.probe("heap"), "error: not measured");
    {
        emu::Emulator emulator(board);
        ASSERT_EQ(emulator.load(elf_of(kMovesTheBreak, kBothSymbols)), "");
        emulator.run();
        EXPECT_EQ(board.probe("heap"), "0x10000340 64");
    }
    EXPECT_EQ(board.probe("heap"), "error: not measured") << "the reader leaves with the emulator";
    EXPECT_EQ(board.probe("heap 1"), "error: heap takes no arguments");
}

}  // namespace
}  // namespace kestrevane::testing
