#include "tools/emu/Emulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/tools/emu/code_image.h"
#include "tests/unit/tools/emu/elf_symbols.h"
#include "tests/unit/tools/image/elf_builder.h"

namespace kestrevane::testing {
namespace {


struct Outcome {
    int status = -1;
    std::string report;
    uint64_t instructions = 0;
};

class EmulatorTest : public ::testing::Test {
protected:
    EmulatorTest() {
        board_.on_halt([this](int status, const std::string& report) {
            outcome_.status = status;
            outcome_.report = report;
        });
    }

    Outcome run(const std::vector<uint8_t>& file) {
        emu::Emulator emulator(board_);
        emulator.count_instructions();
        const std::string error = emulator.load(file);
        EXPECT_EQ(error, "");
        if (error.empty()) {
            emulator.run();
        }
        outcome_.instructions = emulator.instructions();
        return outcome_;
    }

    sim::Board board_;
    Outcome outcome_;
};

// ldr r1, =0x20026 (ADP_Stopped_ApplicationExit); movs r0, #0x18 (SYS_EXIT); mov.w r2, #0;
// bkpt 0xab; b .
const std::vector<uint16_t> kExitProgram = {0x4902, 0x2018, 0xF04F, 0x0200, 0xBEAB, 0xE7FE, 0x0026, 0x0002};

TEST_F(EmulatorTest, SemihostingExitHaltsTheBoardAfterCountedInstructions) {
    const Outcome outcome = run(image_with_code(kExitProgram));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.report, "");
    EXPECT_EQ(outcome.instructions, 4u) << "ldr, movs, the 32-bit mov.w and the bkpt";
    EXPECT_EQ(board_.probe("instructions"), "error: not counted") << "the counter leaves with the emulator";
}

TEST_F(EmulatorTest, RunsAnElfLikeTheBinary) {
    const std::vector<uint8_t> bin = image_with_code(kExitProgram);
    const Outcome outcome = run(build({{0x0, 0x0, bin}}));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.instructions, 4u);
}

TEST_F(EmulatorTest, SemihostingResultReachesR0AndTheProgramGoesOnAfterTheBreakpoint) {
    // An unknown operation (0x99) answers 0xFFFFFFFF. The program then exits with
    // ApplicationExit (status 0) only if R0 held that answer, else with another reason.
    const Outcome outcome = run(image_with_code({
        0x2099,          // movs r0, #0x99
        0xBEAB,          // bkpt 0xab
        0x4903,          // ldr r1, =0x20026
        0x1C42,          // adds r2, r0, #1
        0xD000,          // beq (over the next instruction)
        0x3101,          // adds r1, #1: not an application exit
        0x2018,          // movs r0, #0x18
        0xBEAB,          // bkpt 0xab
        0xE7FE, 0xBF00,  // b . ; nop (literal alignment)
        0x0026, 0x0002,
    }));
    EXPECT_EQ(outcome.status, 0);
}

TEST_F(EmulatorTest, PeripheralAccessesReachTheBoard) {
    // LED1 is P1.18: set its direction and output bits, then exit.
    run(image_with_code({
        0x4803,          // ldr r0, =FIO1DIR (0x2009C020)
        0x4904,          // ldr r1, =1 << 18
        0x6001,          // str r1, [r0]       FIO1DIR
        0x6181,          // str r1, [r0, #24]  FIO1SET
        0x4903,          // ldr r1, =0x20026
        0x2018,          // movs r0, #0x18
        0xBEAB, 0xE7FE,  // bkpt 0xab ; b .
        0xC020, 0x2009, 0x0000, 0x0004, 0x0026, 0x0002,
    }));
    EXPECT_EQ(board_.probe("level LED1"), "1");
    EXPECT_EQ(board_.probe("function LED1"), "gpio-out");
}

TEST_F(EmulatorTest, RamBanksKeepWhatTheCpuStoresAndTheDebuggerSeesIt) {
    // The last word of the local SRAM, the first of AHB bank 0 and the last of bank 1: each
    // written, read back and copied on to the next.
    emu::Emulator emulator(board_);
    emu::DebugTarget& target = emulator.attach_debugger();
    ASSERT_EQ(emulator.load(image_with_code({
                  0x4806,          // ldr r0, =0x10007FFC
                  0x4907,          // ldr r1, =0x2007C000
                  0x4A07,          // ldr r2, =0x20083FFC
                  0x4B08,          // ldr r3, =0x12345678
                  0x6003,          // str r3, [r0]
                  0x6804,          // ldr r4, [r0]
                  0x600C,          // str r4, [r1]
                  0x680D,          // ldr r5, [r1]
                  0x6015,          // str r5, [r2]
                  0x4906,          // ldr r1, =0x20026
                  0x2018,          // movs r0, #0x18
                  0xBEAB, 0xE7FE,  // bkpt 0xab ; b .
                  0xBF00,          // literal alignment
                  0x7FFC, 0x1000, 0xC000, 0x2007, 0x3FFC, 0x2008, 0x5678, 0x1234, 0x0026, 0x0002,
              })),
              "");
    emulator.run();
    ASSERT_EQ(outcome_.status, 0) << outcome_.report;
    for (const uint32_t address : {0x10007FFCu, 0x2007C000u, 0x20083FFCu}) {
        std::vector<uint8_t> word(4);
        ASSERT_TRUE(target.read_memory(address, word)) << address;
        EXPECT_EQ(word, (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12})) << std::hex << address;
    }
    std::vector<uint8_t> past_the_end(8);
    EXPECT_FALSE(target.read_memory(0x20083FFC, past_the_end)) << "nothing lies after bank 1";
}

TEST_F(EmulatorTest, AnMpuRegionForbidsRamTheCpuOtherwiseReachesDirectly) {
    // Outside the stack the RAM is reached without the callbacks, so a page an MPU region
    // forbids must leave that path at once. The program stores to 0x10000100, forbids the
    // kilobyte there with region 1 (no access, size 1 KiB) and loads from it: the fault's
    // handler exits with ApplicationExit, a load that got through with another reason.
    std::vector<uint8_t> bin = image_with_code({
        0x4808, 0x215A, 0x6001,  // ldr r0, =0x10000100 ; movs r1, #0x5A ; str r1, [r0]
        0x4A08, 0x4B08, 0x60D3,  // ldr r2, =MPU_BASE ; ldr r3, =0x10000011 ; str r3, [r2, #RBAR]
        0x2313, 0x6113,          // movs r3, #0x13 ; str r3, [r2, #RASR]
        0x2305, 0x6053,          // movs r3, #ENABLE|PRIVDEFENA ; str r3, [r2, #CTRL]
        0x6804,                  // ldr r4, [r0]
        0x4906, 0x2018, 0xBEAB,  // ldr r1, =0x20027 ; movs r0, #0x18 ; bkpt 0xab
        0x4905, 0x2018, 0xBEAB,  // 0x3C, the handler: ldr r1, =0x20026 ; movs r0, #0x18 ; bkpt 0xab
        0xE7FE,                  // b .
        0x0100, 0x1000, 0xED90, 0xE000, 0x0011, 0x1000, 0x0027, 0x0002, 0x0026, 0x0002,
    });
    image::store_le32(&bin[12], 0x3D);  // the hard fault's vector
    image::store_le32(&bin[28], image::vector_checksum(bin.data()));
    const std::vector<uint8_t> elf =
        with_symbols(build({{0x0, 0x0, bin}}), {{"__stack_limit", 0x10007000}, {"__stack_top", 0x10008000}});
    emu::Emulator emulator(board_);
    emu::DebugTarget& target = emulator.attach_debugger();
    ASSERT_EQ(emulator.load(elf), "");
    emulator.run();
    EXPECT_EQ(outcome_.status, 0) << outcome_.report;
    std::vector<uint8_t> word(4);
    ASSERT_TRUE(target.read_memory(0x10000100, word));
    EXPECT_EQ(word, (std::vector<uint8_t>{0x5A, 0, 0, 0})) << "the store before the region took";
}

// The stops a debugger sees, taken on the CPU's thread and waited for on the test's.
class Stops {
public:
    void operator()(emu::StopReason reason) {
        std::lock_guard<std::mutex> lock(mutex_);
        reasons_.push_back(reason);
        arrived_.notify_all();
    }
    // The next stop's signal; -1 when none comes within a hang guard.
    int next() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!arrived_.wait_for(lock, std::chrono::seconds(30), [&] { return !reasons_.empty(); })) return -1;
        const emu::StopReason reason = reasons_.front();
        reasons_.erase(reasons_.begin());
        return reason.code;
    }
    // Drops the stops not yet taken: those of a debugger that has left.
    void forget() {
        std::lock_guard<std::mutex> lock(mutex_);
        reasons_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<emu::StopReason> reasons_;
};

TEST_F(EmulatorTest, ADebuggerStopsAtABreakpointEachTimeRoundALoopAndSteps) {
    emu::Emulator emulator(board_);
    emu::DebugTarget& target = emulator.attach_debugger();
    Stops stops;
    target.on_stop([&](emu::StopReason reason) { stops(reason); });
    ASSERT_EQ(emulator.load(image_with_code({
                  0x2000,  // 0x20: movs r0, #0
                  0x3001,  // 0x22: adds r0, #1
                  0xE7FD,  // 0x24: b 0x22
              })),
              "");
    std::thread cpu([&] { emulator.run(); });
    target.attach();
    target.interrupt(emu::kSignalInterrupt);
    EXPECT_EQ(stops.next(), emu::kSignalInterrupt);
    ASSERT_TRUE(target.stopped());
    ASSERT_TRUE(target.set_breakpoint(0x22));
    EXPECT_FALSE(target.set_breakpoint(0x10000000)) << "code runs from flash only";

    target.resume(false);
    EXPECT_EQ(stops.next(), emu::kSignalTrap);
    EXPECT_EQ(target.read_register(15), 0x22u);
    const uint32_t first = target.read_register(0);
    target.resume(false);  // from on top of the breakpoint: once round the loop, then again
    EXPECT_EQ(stops.next(), emu::kSignalTrap);
    EXPECT_EQ(target.read_register(15), 0x22u);
    EXPECT_EQ(target.read_register(0), first + 1);

    target.resume(true);
    EXPECT_EQ(stops.next(), emu::kSignalTrap);
    EXPECT_EQ(target.read_register(15), 0x24u) << "one instruction on";
    EXPECT_EQ(target.read_register(0), first + 2);
    target.write_register(0, 100);
    target.resume(true);
    EXPECT_EQ(stops.next(), emu::kSignalTrap);
    target.resume(true);
    EXPECT_EQ(stops.next(), emu::kSignalTrap);
    EXPECT_EQ(target.read_register(0), 101u) << "the written register went on";

    target.detach();  // the breakpoint leaves with the debugger
    board_.halt(0, "stopped from outside");
    cpu.join();
    EXPECT_EQ(outcome_.report, "stopped from outside");
}

TEST_F(EmulatorTest, InterruptsStopTheCpuBetweenInstructionsSoResumingRepeatsNone) {
    // r0 and r2 count the rounds of a loop with a store between them: any instruction run
    // twice after an interrupt pulls them apart.
    emu::Emulator emulator(board_);
    emu::DebugTarget& target = emulator.attach_debugger();
    Stops stops;
    target.on_stop([&](emu::StopReason reason) { stops(reason); });
    ASSERT_EQ(emulator.load(image_with_code({
                  0x4902,          // ldr r1, =0x10000000
                  0x3001,          // loop: adds r0, #1
                  0x6008,          // str r0, [r1]
                  0x3201,          // adds r2, #1
                  0xE7FB,          // b loop
                  0xBF00,          // literal alignment
                  0x0000, 0x1000,
              })),
              "");
    std::thread cpu([&] { emulator.run(); });
    target.attach();
    for (int round = 0; round < 50; ++round) {
        target.interrupt(emu::kSignalInterrupt);
        ASSERT_EQ(stops.next(), emu::kSignalInterrupt);
        ASSERT_EQ(target.read_register(0), target.read_register(2)) << "round " << round;
        target.resume(false);
    }
    target.detach();
    board_.halt(0, "stopped from outside");
    cpu.join();
}

// The process's resident memory in MiB.
long resident_mib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    }
    return -1;
}

// movs r0, #0; loop: adds r0, #1; b loop
const std::vector<uint16_t> kCountingLoop = {0x2000, 0x3001, 0xE7FD};

TEST_F(EmulatorTest, ADebuggerLeavesWhileTheCpuRunsOverItsBreakpoints) {
    emu::Emulator emulator(board_);
    emu::DebugTarget& target = emulator.attach_debugger();
    Stops stops;
    target.on_stop([&](emu::StopReason reason) { stops(reason); });
    ASSERT_EQ(emulator.load(image_with_code(kCountingLoop)), "");
    std::thread cpu([&] { emulator.run(); });
    for (int session = 0; session < 20; ++session) {
        target.attach();
        target.interrupt(emu::kSignalTrap);
        ASSERT_EQ(stops.next(), emu::kSignalTrap) << "session " << session;
        for (uint32_t at = 0x100; at < 0x140; at += 2) ASSERT_TRUE(target.set_breakpoint(at));
        ASSERT_TRUE(target.set_breakpoint(0x24));
        target.resume(false);
        ASSERT_EQ(stops.next(), emu::kSignalTrap);
        ASSERT_EQ(target.read_register(15), 0x24u);
        target.resume(false);
        target.detach();  // while the CPU runs through the breakpoint's code
        stops.forget();   // it may have met it again first; none comes after the detach
    }
    // The breakpoints left with the debuggers: the next one stops only when it asks.
    target.attach();
    target.interrupt(emu::kSignalInterrupt);
    EXPECT_EQ(stops.next(), emu::kSignalInterrupt);
    target.resume(false);
    target.interrupt(emu::kSignalInterrupt);
    EXPECT_EQ(stops.next(), emu::kSignalInterrupt) << "no breakpoint stop came first";
    target.detach();
    board_.halt(0, "stopped from outside");
    cpu.join();
}

TEST_F(EmulatorTest, ThousandsOfBreakpointsAndASingleStepKeepTheMemoryOfFew) {
    emu::Emulator emulator(board_);
    emu::DebugTarget& target = emulator.attach_debugger();
    Stops stops;
    target.on_stop([&](emu::StopReason reason) { stops(reason); });
    ASSERT_EQ(emulator.load(image_with_code(kCountingLoop)), "");
    std::thread cpu([&] { emulator.run(); });
    target.attach();
    target.interrupt(emu::kSignalTrap);
    ASSERT_EQ(stops.next(), emu::kSignalTrap);
    const long before = resident_mib();
    for (uint32_t at = 0x1000; at < 0x1000 + 2 * 5000; at += 2) ASSERT_TRUE(target.set_breakpoint(at));
    ASSERT_TRUE(target.set_breakpoint(0x22));
    target.resume(true);
    ASSERT_EQ(stops.next(), emu::kSignalTrap);
    target.resume(false);
    ASSERT_EQ(stops.next(), emu::kSignalTrap);
    EXPECT_EQ(target.read_register(15), 0x22u);
    for (uint32_t at = 0x1000; at < 0x1000 + 2 * 5000; at += 2) ASSERT_TRUE(target.clear_breakpoint(at));
    target.resume(true);
    ASSERT_EQ(stops.next(), emu::kSignalTrap);
    // Unicorn 2.0.1's full flush of translated code touches its whole gigabyte cache.
    EXPECT_LT(resident_mib() - before, 256) << "MiB more than with no breakpoint";
    target.detach();
    board_.halt(0, "stopped from outside");
    cpu.join();
}

// These images have no handlers (vector words of 0): a fault the core takes enters HardFault
// at address 0 without the Thumb bit, faults there again and locks the core up. A write to
// the flash, code outside the flash and a breakpoint with a debug host attached stay the
// engine's reports.
TEST_F(EmulatorTest, FaultsHaltTheBoardWithAReport) {
    const struct {
        const char* name;
        std::vector<uint16_t> code;
        std::vector<std::string> report_parts;
    } cases[] = {
        {"read outside every region", {0x4800, 0x6800, 0x0000, 0x6000}, {"lockup", "in HardFault"}},
        {"write to flash", {0x2000, 0x6000}, {"write to read-only address 0x00000000", "block from pc 0x00000020"}},
        {"jump outside every region", {0x4800, 0x4700, 0x0001, 0x3000}, {"lockup", "in HardFault"}},
        {"jump into RAM: code runs from flash only", {0x4800, 0x4700, 0x0001, 0x1000}, {"fetch from non-executable address 0x10000000"}},
        {"undefined instruction", {0xDE00}, {"lockup"}},
        // The core is a Cortex-M3: ARMv7-M without the DSP and floating-point extensions.
        {"qadd r0, r1, r2: a DSP instruction", {0xFA82, 0xF081}, {"lockup"}},
        {"vmov s0, r0: a floating-point instruction", {0xEE00, 0x0A10}, {"lockup"}},
        {"breakpoint other than semihosting", {0xBE01}, {"breakpoint", "pc 0x00000020"}},
    };
    for (const auto& c : cases) {
        sim::Board board;
        Outcome outcome;
        board.on_halt([&](int status, const std::string& report) {
            outcome.status = status;
            outcome.report = report;
        });
        emu::Emulator emulator(board);
        ASSERT_EQ(emulator.load(image_with_code(c.code)), "") << c.name;
        emulator.run();
        EXPECT_EQ(outcome.status, emu::kCpuFaultStatus) << c.name;
        for (const std::string& part : c.report_parts) {
            EXPECT_NE(outcome.report.find(part), std::string::npos) << c.name << ": " << outcome.report;
        }
    }
}

TEST_F(EmulatorTest, HaltFromAnotherThreadStopsACpuThatTouchesNoPeripheral) {
    emu::Emulator emulator(board_);
    ASSERT_EQ(emulator.load(image_with_code({0xE7FE})), "");  // b .
    std::thread cpu([&] { emulator.run(); });
    board_.halt(0, "stopped from outside");
    cpu.join();
    EXPECT_EQ(outcome_.report, "stopped from outside");
}

TEST_F(EmulatorTest, RefusesImagesTheBoardCouldNotStart) {
    std::vector<uint8_t> bad_checksum = image_with_code(kExitProgram);
    bad_checksum[28] ^= 1;
    const std::vector<uint8_t> outside_memory =
        build({{0x0, 0x0, image_with_code(kExitProgram)}, {0x30000000, 0x30000000, {1, 2, 3, 4}}});
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        const char* error_part;
    } cases[] = {
        {"bad vector checksum", bad_checksum, "checksum"},
        {"bytes outside flash and RAM", outside_memory, "outside flash and RAM"},
        {"larger than the flash", std::vector<uint8_t>(512 * 1024 + 4), "outside flash and RAM"},
        {"no vector table", build({{0x10000000, 0x10000000, std::vector<uint8_t>(64)}}), "address 0"},
    };
    for (const auto& c : cases) {
        emu::Emulator emulator(board_);
        const std::string error = emulator.load(c.file);
        EXPECT_NE(error.find(c.error_part), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
}  // namespace kestrevane::testing
