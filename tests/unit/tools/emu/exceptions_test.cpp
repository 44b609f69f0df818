// Faults the CPU runs into, taken as the Cortex-M3 takes them: into the image's own handler
// from its vector table, escalated to HardFault where SHCSR leaves the handler disabled or the
// fault cannot preempt, with the status registers set; a fault the core cannot take locks it up.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "chip/lpc1768.h"
#include "sim/Board.h"
#include "tests/unit/tools/emu/thumb_program.h"
#include "tools/emu/Emulator.h"

namespace kestrevane::testing {
namespace {

using namespace lpc1768;

constexpr uint32_t kRecorder = 0x200;  // the handler that notes what it was entered for
constexpr uint32_t kNotes = 0x10000000;
constexpr uint32_t kOtherHandler = 0x300;

// Notes IPSR, the frame's return address, CFSR, HFSR and BFAR at kNotes, then exits with
// status 0 (a halted board reads no register).
void add_recorder(ThumbProgram& program) {
    program.at(kRecorder)
        .op(0xF3EF, 0x8005)  // mrs r0, ipsr
        .load(1, kNotes)
        .op(0x6008)          // str r0, [r1]
        .op(0x9A06)          // ldr r2, [sp, #24]: the frame's return address
        .op(0x604A)          // str r2, [r1, #4]
        .load(3, SCB_BASE + SCB_CFSR)
        .op(0x6818).op(0x6088)   // ldr r0, [r3]; str r0, [r1, #8]
        .op(0x6858).op(0x60C8)   // ldr r0, [r3, #4] (HFSR); str r0, [r1, #12]
        .op(0x6918).op(0x6108)   // ldr r0, [r3, #16] (BFAR); str r0, [r1, #16]
        .exit();
    for (const uint32_t exception : {EXCEPTION_NMI, EXCEPTION_HARD_FAULT, EXCEPTION_MEM_MANAGE, EXCEPTION_BUS_FAULT,
                                     EXCEPTION_USAGE_FAULT, EXCEPTION_SVCALL}) {
        program.vector(exception, kRecorder | 1);
    }
    program.at(ThumbProgram::kCode);
}

void enable_fault_handlers(ThumbProgram& program) {
    program.load(0, SCB_BASE + SCB_SHCSR).load(1, SHCSR_MEMFAULTENA | SHCSR_BUSFAULTENA | SHCSR_USGFAULTENA);
    program.op(0x6001);  // str r1, [r0]
}

struct Outcome {
    int status = -1;
    std::string report;
    uint32_t ipsr = 0, return_address = 0;
    uint32_t cfsr = 0, hfsr = 0, bfar = 0;
};

Outcome run(ThumbProgram& program) {
    sim::Board board;
    Outcome outcome;
    board.on_halt([&](int status, const std::string& report) {
        outcome.status = status;
        outcome.report = report;
    });
    emu::Emulator emulator(board);
    emu::DebugTarget& target = emulator.attach_debugger();
    EXPECT_EQ(emulator.load(program.file()), "");
    emulator.run();
    std::vector<uint8_t> notes(20);
    target.read_memory(kNotes, notes);
    outcome.ipsr = image::load_le32(&notes[0]);
    outcome.return_address = image::load_le32(&notes[4]);
    outcome.cfsr = image::load_le32(&notes[8]);
    outcome.hfsr = image::load_le32(&notes[12]);
    outcome.bfar = image::load_le32(&notes[16]);
    return outcome;
}

struct FaultCase {
    const char* name;
    bool handlers_enabled;
    std::function<uint32_t(ThumbProgram&)> code;  // adds the faulting code; the return address it expects
    uint32_t exception;                           // the handler entered
    uint32_t cfsr, hfsr;
    uint32_t fault_address;                       // BFAR, where CFSR marks it valid
};

uint32_t single(ThumbProgram& p, uint16_t first, int second = -1) {
    const uint32_t at = p.here();
    if (second < 0) p.op(first); else p.op(first, static_cast<uint16_t>(second));
    return at;
}

uint32_t branch_to(ThumbProgram& p, uint32_t target) {
    p.load(0, target).op(0x4700);  // bx r0
    return target & ~1u;
}

uint32_t access(ThumbProgram& p, uint16_t instruction) {
    p.load(0, 0x60000000).op(0x2501).op(0x2101);  // r0: where nothing answers; movs r5, #1; movs r1, #1
    const uint32_t at = p.here();
    p.op(instruction).op(0x3501);  // the access, then more of the same block
    return at;
}

// Sets CCR to `trap`, then runs the instruction with r0 = 0x10000001 (odd) and r2 = 0.
uint32_t trapped(ThumbProgram& p, uint32_t trap, uint16_t first, int second = -1) {
    p.load(0, SCB_BASE + SCB_CCR).load(1, CCR_RESET | trap).op(0x6001);  // str r1, [r0]
    p.load(0, 0x10000001).op(0x2200).op(0x2307);                            // movs r2, #0; movs r3, #7
    return single(p, first, second);
}

const FaultCase kFaults[] = {
    {"undefined instruction, UsageFault disabled", false, [](auto& p) { return single(p, 0xDE00); },
     EXCEPTION_HARD_FAULT, CFSR_UNDEFINSTR, HFSR_FORCED, 0},
    {"undefined instruction", true, [](auto& p) { return single(p, 0xDE00); }, EXCEPTION_USAGE_FAULT,
     CFSR_UNDEFINSTR, 0, 0},
    {"qadd: the M3 has no DSP instructions", true, [](auto& p) { return single(p, 0xFA82, 0xF081); },
     EXCEPTION_USAGE_FAULT, CFSR_UNDEFINSTR, 0, 0},
    {"vmov s0, r0: nor a floating-point unit", true, [](auto& p) { return single(p, 0xEE00, 0x0A10); },
     EXCEPTION_USAGE_FAULT, CFSR_NOCP, 0, 0},
    {"branch to an even address", true, [](auto& p) { return branch_to(p, 0x100); }, EXCEPTION_USAGE_FAULT,
     CFSR_INVSTATE, 0, 0},
    {"load where nothing answers", true, [](auto& p) { return access(p, 0x6802); },  // ldr r2, [r0]
     EXCEPTION_BUS_FAULT, CFSR_PRECISERR | CFSR_BFARVALID, 0, 0x60000000},
    {"load where nothing answers, BusFault disabled", false, [](auto& p) { return access(p, 0x6802); },
     EXCEPTION_HARD_FAULT, CFSR_PRECISERR | CFSR_BFARVALID, HFSR_FORCED, 0x60000000},
    {"store where nothing answers", true, [](auto& p) { return access(p, 0x6001); },  // str r1, [r0]
     EXCEPTION_BUS_FAULT, CFSR_IMPRECISERR, 0, 0},
    {"instruction fetch where nothing answers", true, [](auto& p) { return branch_to(p, 0x30000001); },
     EXCEPTION_BUS_FAULT, CFSR_IBUSERR, 0, 0},
    {"instruction from the execute-never peripherals", true, [](auto& p) { return branch_to(p, 0x40000001); },
     EXCEPTION_MEM_MANAGE, CFSR_IACCVIOL, 0, 0},
    {"instruction from execute-never, MemManage disabled", false,
     [](auto& p) { return branch_to(p, 0x40000001); }, EXCEPTION_HARD_FAULT, CFSR_IACCVIOL, HFSR_FORCED, 0},
    {"udiv by zero with CCR.DIV_0_TRP", true, [](auto& p) { return trapped(p, CCR_DIV_0_TRP, 0xFBB3, 0xF3F2); },
     EXCEPTION_USAGE_FAULT, CFSR_DIVBYZERO, 0, 0},
    {"udiv by zero without the trap: 0 and on, no handler", true, [](auto& p) {
         p.op(0x2200).op(0xFBB3, 0xF3F2).exit();  // movs r2, #0; udiv r3, r3, r2
         return 0u;
     },
     0, 0, 0, 0},
    {"unaligned word load with CCR.UNALIGN_TRP", true, [](auto& p) { return trapped(p, CCR_UNALIGN_TRP, 0x6801); },
     EXCEPTION_USAGE_FAULT, CFSR_UNALIGNED, 0, 0},
    {"svc: the return address is the next instruction", false, [](auto& p) { return single(p, 0xDF00) + 2; },
     EXCEPTION_SVCALL, 0, 0, 0},
};

TEST(ExceptionsTest, EachFaultReachesItsHandlerWithTheStatusTheCoreSets) {
    for (const FaultCase& c : kFaults) {
        ThumbProgram program;
        add_recorder(program);
        if (c.handlers_enabled) enable_fault_handlers(program);
        const uint32_t expected_return = c.code(program);
        const Outcome outcome = run(program);
        EXPECT_EQ(outcome.status, 0) << c.name << ": " << outcome.report;
        EXPECT_EQ(outcome.ipsr, c.exception) << c.name;
        EXPECT_EQ(outcome.return_address, expected_return) << c.name;
        EXPECT_EQ(outcome.cfsr, c.cfsr) << c.name;
        EXPECT_EQ(outcome.hfsr, c.hfsr) << c.name;
        if (c.cfsr & CFSR_BFARVALID) {
            EXPECT_EQ(outcome.bfar, c.fault_address) << c.name;
        }
    }
}

TEST(ExceptionsTest, AFaultInAHandlerOfTheSamePriorityEscalatesToHardFault) {
    ThumbProgram program;
    add_recorder(program);
    program.vector(EXCEPTION_USAGE_FAULT, kOtherHandler | 1).at(kOtherHandler).op(0xDE00).at(ThumbProgram::kCode);
    enable_fault_handlers(program);
    program.op(0xDE00);
    const Outcome outcome = run(program);
    EXPECT_EQ(outcome.status, 0) << outcome.report;
    EXPECT_EQ(outcome.ipsr, EXCEPTION_HARD_FAULT);
    EXPECT_EQ(outcome.return_address, kOtherHandler) << "the UsageFault handler's own instruction";
    EXPECT_EQ(outcome.hfsr, HFSR_FORCED);
}

TEST(ExceptionsTest, AFaultInTheHardFaultHandlerLocksTheCoreUp) {
    ThumbProgram program;
    add_recorder(program);
    program.vector(EXCEPTION_HARD_FAULT, kOtherHandler | 1).at(kOtherHandler).op(0xDE00).at(ThumbProgram::kCode);
    program.op(0xDE00);
    const Outcome outcome = run(program);
    EXPECT_EQ(outcome.status, emu::kCpuFaultStatus);
    EXPECT_NE(outcome.report.find("lockup"), std::string::npos) << outcome.report;
    EXPECT_NE(outcome.report.find("0x00000300"), std::string::npos) << outcome.report;
}

TEST(ExceptionsTest, AHandlerReturnsThroughExcReturnWithTheRegistersItsFrameHeld) {
    ThumbProgram program;
    program.vector(EXCEPTION_SVCALL, kOtherHandler | 1).at(kOtherHandler).op(0x2000).op(0x4770);  // movs r0, #0; bx lr
    program.at(ThumbProgram::kCode)
        .op(0x2055)   // movs r0, #0x55
        .op(0xDF00)   // svc 0
        .op(0x2855)   // cmp r0, #0x55
        .op(0xD000)   // beq over the next instruction
        .op(0xDE00)   // udf: no HardFault handler, so a lockup
        .exit();
    const Outcome outcome = run(program);
    EXPECT_EQ(outcome.status, 0) << outcome.report;
}

TEST(ExceptionsTest, ABadExcReturnIsAnInvalidPcUsageFault) {
    ThumbProgram program;
    add_recorder(program);
    program.vector(EXCEPTION_SVCALL, kOtherHandler | 1).at(kOtherHandler).load(0, 0xFFFFFFF5).op(0x4700);
    program.at(ThumbProgram::kCode);
    enable_fault_handlers(program);
    program.op(0xDF00);
    const Outcome outcome = run(program);
    EXPECT_EQ(outcome.status, 0) << outcome.report;
    EXPECT_EQ(outcome.ipsr, EXCEPTION_HARD_FAULT) << "UsageFault's priority is SVCall's: it cannot preempt";
    EXPECT_EQ(outcome.cfsr, CFSR_INVPC);
    EXPECT_EQ(outcome.hfsr, HFSR_FORCED);
}

// With C_DEBUGEN clear nothing takes a breakpoint, the semihosting one neither: it is a debug
// event that escalates to HardFault (the firmware reads DHCSR and never makes one then).
TEST(ExceptionsTest, ABreakpointWithoutADebuggerIsAHardFault) {
    for (const uint16_t bkpt : {0xBE01, 0xBEAB}) {
        ThumbProgram program;
        program.vector(EXCEPTION_HARD_FAULT, kOtherHandler | 1).at(kOtherHandler).op(0xE7FE);  // b .
        program.at(ThumbProgram::kCode).op(0xBF00).op(bkpt);
        sim::BoardOptions on_its_own;
        on_its_own.debugger_attached = false;
        sim::Board board(on_its_own);
        emu::Emulator emulator(board);
        ASSERT_EQ(emulator.load(program.file()), "");
        std::thread cpu([&] { emulator.run(); });
        uint32_t hfsr = 0;
        for (int wait = 0; wait < 30000 && hfsr != HFSR_DEBUGEVT; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            board.debug_read(SCB_BASE + SCB_HFSR, 4, hfsr);
        }
        EXPECT_EQ(hfsr, HFSR_DEBUGEVT) << std::hex << bkpt;
        EXPECT_EQ(board.probe("state").rfind("running", 0), 0u) << "the core's look at DHCSR is not the firmware's read";
        board.halt(0, "");
        cpu.join();
    }
}

TEST(ExceptionsTest, FaultStatusClearsWhereAOneIsWritten) {
    sim::Board board;
    board.record_fault(CFSR_PRECISERR | CFSR_BFARVALID | CFSR_UNDEFINSTR, HFSR_FORCED, 0x60000000);
    board.write(SCB_BASE + SCB_CFSR, CFSR_UNDEFINSTR, 4);
    board.write(SCB_BASE + SCB_HFSR, HFSR_FORCED, 4);
    EXPECT_EQ(board.read(SCB_BASE + SCB_CFSR, 4), CFSR_PRECISERR | CFSR_BFARVALID);
    EXPECT_EQ(board.read(SCB_BASE + SCB_HFSR, 4), 0u);
    EXPECT_EQ(board.read(SCB_BASE + SCB_BFAR, 4), 0x60000000u);
    EXPECT_EQ(board.read(SCB_BASE + SCB_CCR, 4), CCR_RESET);
}

}  // namespace
}  // namespace kestrevane::testing
