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

const Symbols kRegion = {{"__stack_limit", 0x10000000}, {"__stack_top", 0x10000200}, {"__stack_paint", 0}};

// Runs `file` to its exit; the probe's `stack` on its board while the emulator is there, and
// once it has gone.
std::pair<std::string, std::string> stack_readings(const std::vector<uint8_t>& file) {
    sim::Board board;
    std::string during;
    {
        emu::Emulator emulator(board);
        if (!emulator.load(file).empty()) return {"not loaded", ""};
        emulator.run();
        during = board.probe("stack");
    }
    return {during, board.probe("stack")};
}

TEST(StackProbeTest, AnswersTheDeepestUseAndTheRegionsSize) {
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        const char* answer;
    } cases[] = {
        {"the word 256 bytes below the top", elf_of(kRegion), "256 512"},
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
        const auto [during, after] = stack_readings(c.file);
        EXPECT_EQ(during, c.answer) << c.name;
        EXPECT_EQ(after, "error: not measured") << c.name << ": the reader leaves with the emulator";
    }
    EXPECT_EQ(sim::Board().probe("stack"), "error: not measured") << "the native engine";
}

}  // namespace
}  // namespace kestrevane::testing
