// Faults the CPU runs into inside the real image, each taken into the image's own handler as
// on the chip: the fatal stop's message names the fault and the PC of the instruction it was
// taken at, at 9600 baud with no line end, then the LEDs blink (no debug host attached). The
// firmware enables only the MemManage handler (the stack's guard, which prints nothing), so a
// BusFault or UsageFault escalates to HardFault. Each case replaces the first instructions of
// DigitalOut::write, which only `/led/write` reaches.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/unit/tools/emu/emulated_image.h"
#include "tools/image/elf_file.h"
#include "tools/image/firmware_file.h"

namespace kestrevane::testing {
namespace {

constexpr const char* kPatchedFunction = "_ZN10kestrevane10DigitalOut5writeEi";

struct ImageFault {
    const char* name;
    std::vector<uint16_t> code;
    int fault_offset;     // the faulting instruction, in bytes from the function's start; -1: `fault_pc`
    uint32_t fault_pc;
    const char* message;  // "HardFault" with the PC after it, or nothing at all
};

void PrintTo(const ImageFault& fault, std::ostream* out) { *out << fault.name; }

const ImageFault kImageFaults[] = {
    {"undefined instruction", {0xDE00}, 0, 0, "HardFault"},
    {"floating-point instruction", {0xEE00, 0x0A10}, 0, 0, "HardFault"},
    // movs r0, #0x60; lsls r0, r0, #24; ldr r0, [r0]: a load from 0x60000000
    {"load where nothing answers", {0x2060, 0x0600, 0x6800}, 4, 0, "HardFault"},
    // movs r0, #0x30; lsls r0, r0, #24; adds r0, #1; bx r0
    {"branch to where nothing answers", {0x2030, 0x0600, 0x3001, 0x4700}, -1, 0x30000000, "HardFault"},
    // movs r0, #0x80; bx r0: the Thumb bit clear
    {"branch to an even address", {0x2080, 0x4700}, -1, 0x80, "HardFault"},
    // movs r0, #0x40; lsls r0, r0, #24; adds r0, #1; bx r0: MemManage, whose handler says nothing
    {"branch into the execute-never peripherals", {0x2040, 0x0600, 0x3001, 0x4700}, -1, 0x40000000, ""},
};

class ImageFaultTest : public ::testing::TestWithParam<ImageFault> {};

// The image with `code` over the start of `function`; the function's address.
uint32_t patch(std::vector<uint8_t>& file, const char* function, const std::vector<uint16_t>& code) {
    const image::ElfContents elf = image::read_elf(file);
    const auto value = image::symbol_value(elf.symbols, function);
    if (!value) return 0;
    const uint32_t address = *value & ~1u;
    for (const image::Region& segment : elf.segments) {
        if (address < segment.address || address + 2 * code.size() > segment.address + segment.size) continue;
        for (std::size_t i = 0; i < code.size(); ++i) {
            file[segment.file_offset + address - segment.address + 2 * i] = static_cast<uint8_t>(code[i]);
            file[segment.file_offset + address - segment.address + 2 * i + 1] = static_cast<uint8_t>(code[i] >> 8);
        }
        return address;
    }
    return 0;
}

TEST_P(ImageFaultTest, EndsInTheFatalStopWithTheImagesOwnMessage) {
    const std::string path = KV_FIRMWARE_IMAGE;
    if (path.empty()) GTEST_SKIP() << "this tree builds no firmware image";
    const ImageFault& c = GetParam();
    std::vector<uint8_t> file;
    ASSERT_EQ(image::read_image(path, file), "") << path;
    const uint32_t function = patch(file, kPatchedFunction, c.code);
    ASSERT_NE(function, 0u) << kPatchedFunction << " not found in " << path;
    sim::BoardOptions on_its_own;
    on_its_own.debugger_attached = false;  // --no-debugger: the fatal stop blinks
    EmulatedImage board(file, on_its_own);
    ASSERT_EQ(board.loaded(), "");
    ASSERT_TRUE(board.type("/DigitalOut/new LED1 led\n"));
    const std::string created = board.output_until("led\n");
    ASSERT_NE(created.find("led\n"), std::string::npos) << created;
    ASSERT_TRUE(board.type("/led/write 1\n"));

    std::string expected;
    if (*c.message != '\0') {
        char text[48];
        std::snprintf(text, sizeof text, "%s at pc 0x%08X", c.message,
                      c.fault_offset >= 0 ? function + c.fault_offset : c.fault_pc);
        expected = text;
    }
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (board.board().probe("state") != "blinking" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(board.board().probe("state"), "blinking") << board.board().halt_report();
    EXPECT_EQ(board.output().substr(created.size()), expected) << "the message goes out before the LEDs blink";
    const std::string baud = board.board().probe("uart 0 baud");
    EXPECT_EQ(baud.substr(0, 3), *c.message != '\0' ? "960" : "115") << baud << ": 9600 only for a message";
    // Sampled until both halves of the blink have been seen; a sample taken across a switch
    // matches neither and is simply taken again.
    bool seen_1_and_4 = false;
    bool seen_2_and_3 = false;
    while (!(seen_1_and_4 && seen_2_and_3) && std::chrono::steady_clock::now() < deadline) {
        std::string leds;
        for (const char* led : {"LED1", "LED2", "LED3", "LED4"}) leds += board.board().probe(std::string("level ") + led);
        seen_1_and_4 = seen_1_and_4 || leds == "1001";
        seen_2_and_3 = seen_2_and_3 || leds == "0110";
    }
    EXPECT_TRUE(seen_1_and_4 && seen_2_and_3) << "the LEDs blink in pairs";
}

INSTANTIATE_TEST_SUITE_P(Cpu, ImageFaultTest, ::testing::ValuesIn(kImageFaults), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

}  // namespace
}  // namespace kestrevane::testing
