#include "tools/emu/Emulator.h"

#include <unicorn/unicorn.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "chip/lpc1768.h"
#include "tools/emu/CcrTraps.h"
#include "tools/emu/DebugHold.h"
#include "tools/emu/Exceptions.h"
#include "tools/emu/Memory.h"
#include "tools/emu/MemoryMarks.h"
#include "tools/emu/WaitMeter.h"
#include "tools/emu/faulting_instruction.h"
#include "tools/emu/thumb_code.h"
#include "tools/image/elf_file.h"
#include "tools/image/firmware_file.h"
#include "tools/image/little_endian.h"
#include "tools/image/vector_table.h"

namespace emu {
namespace {

using namespace lpc1768;

// Address windows whose every access the board model answers (it reports registers it does
// not hold). The emulator maps in 4 KiB pages, so each window covers whole pages.
struct PeripheralWindow {
    uint32_t base;
    uint32_t size;
};

constexpr std::array<PeripheralWindow, 4> kPeripheralWindows{{
    {GPIO_BASE, 0x4000},        // the GPIO block up to the end of its 16 KiB
    {APB0_BASE, 0x100000},      // APB0 and APB1, 512 KiB each
    {AHB_BASE, 0x200000},       // AHB peripherals
    {PPB_BASE, 0x100000},       // the core's private bus: system control space, debug status
}};

// Unicorn's interrupt number for a BKPT instruction, and the semihosting one's encoding.
constexpr uint32_t kBreakpointInterrupt = 7;
constexpr uint16_t kSemihostingBkpt = 0xBE00 | SEMIHOSTING_BKPT_IMMEDIATE;
// The emulation never stops at an address of its own: a Thumb PC is always even.
constexpr uint64_t kNoStopAddress = 0xFFFFFFFF;
// What the CPU does with a PC of 0xF0000000 and above in handler mode: an exception return.
constexpr uint32_t kExcReturnPrefix = 0xF0000000;
constexpr uint32_t kThumbBit = 1u << 24;  // xPSR's T
// Unicorn's interrupt numbers for what the core takes as faults (QEMU's for the M profile).
constexpr uint32_t kUndefinedInterrupt = 1;
constexpr uint32_t kSupervisorCallInterrupt = 2;
constexpr uint32_t kPrefetchAbortInterrupt = 3;  // an instruction from an execute-never region
constexpr uint32_t kDataAbortInterrupt = 4;
constexpr uint32_t kExceptionExitInterrupt = 8;
constexpr uint32_t kNoCoprocessorInterrupt = 17;
constexpr uint32_t kInvalidStateInterrupt = 18;
constexpr uint32_t kUnalignedInterrupt = 22;
constexpr uint32_t kDivideByZeroInterrupt = 23;
constexpr auto kHaltPollInterval = std::chrono::milliseconds(2);

std::string hex(uint64_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08llx", static_cast<unsigned long long>(value));
    return text;
}

// What Unicorn hands over that the core would not raise as it is: the engine's report.
const char* interrupt_name(uint32_t number) {
    return number == kDataAbortInterrupt ? "data abort" : "CPU exception";
}

const char* access_name(uc_mem_type type) {
    switch (type) {
    case UC_MEM_READ_UNMAPPED: return "read of unmapped address";
    case UC_MEM_WRITE_UNMAPPED: return "write to unmapped address";
    case UC_MEM_FETCH_UNMAPPED: return "instruction fetch from unmapped address";
    case UC_MEM_WRITE_PROT: return "write to read-only address";
    case UC_MEM_FETCH_PROT: return "instruction fetch from non-executable address";
    default: return "bad access to address";
    }
}

}  // namespace

struct Emulator::Cpu {
    struct Window {
        Cpu* cpu;
        uint32_t base;
    };

    sim::Board& board;
    uc_engine* uc = nullptr;
    Memory memory;
    MemoryMarks marks{memory};
    std::array<Window, kPeripheralWindows.size()> windows{};
    uint32_t initial_sp = 0;
    uint32_t reset_vector = 0;

    // Written only on the CPU thread; read from any.
    std::atomic<uint64_t> executed{0};
    std::atomic<uint64_t> waiting{0};
    WaitMeter meter;
    // Instructions of the block starting at each halfword of flash, with the block's size
    // (count in the low 16 bits, size above; 0 until first seen): a block's count is known
    // from its first run on, without a search.
    std::vector<uint32_t> flash_block_counts;
    Emulator::BlockObserver block_observer;
    Emulator::AccessObserver access_observer;

    std::optional<Exceptions> exceptions;
    std::optional<CcrTraps> traps;

    // Why the last emulation slice stopped, as the hooks saw it.
    bool semihost_pending = false;
    // A fault the core takes next, and for a data access that failed (when Unicorn leaves the
    // PC at its block's start) the access, to find its instruction by.
    std::optional<Exceptions::Fault> pending_fault;
    bool fault_in_block = false;
    uint32_t failed_access = 0;
    bool failed_write = false;
    // The PC loaded with an EXC_RETURN value in handler mode.
    std::optional<uint32_t> pending_return;
    // The slice stopped at the store that wrote CCR, which Unicorn has made: the CPU goes on
    // after it.
    bool ccr_written = false;
    // An exception the probe raised (its number), taken at the end of the slice; 0: none.
    std::atomic<uint32_t> raised_exception{0};
    std::string fault;
    // Unicorn keeps the PC exact for instruction faults only; a data access fault leaves it at
    // the start of the translated block.
    bool fault_pc_is_block_start = false;

    // The debugger's hold, once one may attach (attach_debugger).
    std::unique_ptr<DebugHold> debug;

    explicit Cpu(sim::Board& b) : board(b) {}

    void count_block(uint64_t address, uint32_t size) {
        // Code runs from the flash only (Memory), and a translated block is far below 64 KiB.
        uint32_t& known = flash_block_counts[address / 2];
        if ((known >> 16) != size) {
            known = (size << 16) | code_instructions(address, size);
        }
        const uint32_t count = known & 0xFFFF;
        executed.store(executed.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
        if (block_observer) {
            block_observer(static_cast<uint32_t>(address), count);
        }
    }

    uint32_t code_instructions(uint64_t address, uint32_t size) {
        std::vector<uint8_t> code(size);
        memory.read(static_cast<uint32_t>(address), code.data(), size);
        return thumb_instruction_count(code.data(), size);
    }

    uint32_t pc() {
        uint32_t value = 0;
        uc_reg_read(uc, UC_ARM_REG_PC, &value);
        return value;
    }

    uint32_t reg(int id) {
        uint32_t value = 0;
        uc_reg_read(uc, id, &value);
        return value;
    }

    void take_interrupt(uint32_t number) {
        uint8_t code[2] = {};
        const uint32_t at = pc();
        memory.read(at, code, sizeof code);
        const auto usage_fault = [&](uint32_t cfsr, const char* what) {
            pending_fault = Exceptions::Fault{EXCEPTION_USAGE_FAULT, cfsr, 0, 0, at, what};
        };
        switch (number) {
        case kBreakpointInterrupt: {
            uint32_t dhcsr = 0;
            board.debug_read(DHCSR_ADDR, 4, dhcsr);  // as the core sees it, without the firmware's read
            if (!(dhcsr & DHCSR_C_DEBUGEN)) {
                // No debugger to halt for, semihosting or not: the debug event escalates to HardFault.
                pending_fault = Exceptions::Fault{EXCEPTION_HARD_FAULT, 0, HFSR_DEBUGEVT, 0, at, "a breakpoint"};
            } else if (image::load_le16(code) == kSemihostingBkpt) {
                semihost_pending = true;
            } else {
                fault = "breakpoint (interrupt 7), pc " + hex(at);
            }
            break;
        }
        case kSupervisorCallInterrupt:  // the PC is past the SVC already
            pending_fault = Exceptions::Fault{EXCEPTION_SVCALL, 0, 0, 0, at, "an SVC"};
            break;
        case kPrefetchAbortInterrupt:
        case kExceptionExitInterrupt:
            if (at >= kExcReturnPrefix && exceptions->handler_mode()) {
                pending_return = at | ((reg(UC_ARM_REG_XPSR) & kThumbBit) ? 1 : 0);
            } else {
                pending_fault = Exceptions::Fault{EXCEPTION_MEM_MANAGE, CFSR_IACCVIOL, 0, 0, at,
                                                  "an instruction from an execute-never region"};
            }
            break;
        case kUndefinedInterrupt: usage_fault(CFSR_UNDEFINSTR, "an undefined instruction"); break;
        case kNoCoprocessorInterrupt: usage_fault(CFSR_NOCP, "a coprocessor instruction"); break;
        case kInvalidStateInterrupt: usage_fault(CFSR_INVSTATE, "an instruction in ARM state"); break;
        case kUnalignedInterrupt: usage_fault(CFSR_UNALIGNED, "an unaligned access"); break;
        case kDivideByZeroInterrupt: usage_fault(CFSR_DIVBYZERO, "a division by zero"); break;
        default:
            fault = std::string(interrupt_name(number)) + " (interrupt " + std::to_string(number) + "), pc " + hex(at);
            break;
        }
        uc_emu_stop(uc);
    }

    uint32_t peripheral_read(uint32_t address, unsigned size) {
        meter.peripheral_read(address, executed.load(std::memory_order_relaxed));
        waiting.store(meter.waiting(), std::memory_order_relaxed);
        const uint32_t value = board.read(address, size);
        if (access_observer) {
            access_observer(address, value, false);
        }
        stop_if_halted();
        return value;
    }

    void peripheral_write(uint32_t address, unsigned size, uint32_t value) {
        meter.peripheral_write();
        if (access_observer) {
            access_observer(address, value, true);
        }
        board.write(address, value, size);
        if (address == SCB_BASE + SCB_CCR) {
            ccr_written = true;  // its traps take effect from the next slice
            uc_emu_stop(uc);
        }
        if (address >= MPU_BASE && address <= MPU_BASE + MPU_RASR) {
            const bool remapped = memory.forbid(board.no_access_ranges(), [this](uint32_t address) {
                // The first access counts: Unicorn runs the rest of the block before it stops.
                if (!pending_fault) {
                    pending_fault = Exceptions::Fault{EXCEPTION_MEM_MANAGE, CFSR_DACCVIOL | CFSR_MMARVALID, 0, address,
                                                      pc(), "an access the MPU forbids"};
                }
                uc_emu_stop(uc);
            });
            if (!remapped) {
                fault = "Unicorn refused to map the RAM around the MPU's regions";
                uc_emu_stop(uc);
            }
        }
        stop_if_halted();
    }

    // Also for an exception the probe raised: its stop may have come between two slices.
    void stop_if_halted() {
        if (board.halted() || raised_exception.load(std::memory_order_relaxed) != 0) {
            uc_emu_stop(uc);
        }
    }

    std::string error_report(uc_err error, uint32_t at) {
        const std::string what = fault.empty() ? std::string(uc_strerror(error)) : fault;
        return what + (fault_pc_is_block_start ? ", in the block from pc " : ", pc ") + hex(at);
    }

    // The result of one slice: false once the board has halted.
    bool finish_slice(uc_err error) {
        const uint32_t at = pc();
        if (board.halted()) {
            return false;
        }
        if (ccr_written) {
            ccr_written = false;
            uint8_t code[2] = {};
            memory.read(at, code, sizeof code);
            const uint32_t next = at + thumb_instruction_size(image::load_le16(code));
            uc_reg_write(uc, UC_ARM_REG_PC, &next);
        }
        if (!pending_fault && fault.empty() && error == UC_ERR_INSN_INVALID) {
            // Unicorn stops at an instruction it cannot run; with the Thumb bit clear (a branch
            // to an even address) that is any instruction.
            const bool arm_state = !(reg(UC_ARM_REG_XPSR) & kThumbBit);
            pending_fault = Exceptions::Fault{EXCEPTION_USAGE_FAULT, arm_state ? CFSR_INVSTATE : CFSR_UNDEFINSTR, 0, 0,
                                              at, arm_state ? "an instruction in ARM state" : "an undefined instruction"};
        }
        if (pending_fault) {
            Exceptions::Fault taken = *pending_fault;
            pending_fault.reset();
            if (fault_in_block) {
                fault_in_block = false;
                taken.return_address = faulting_instruction(uc, at, failed_access, failed_write);
            }
            return settle(exceptions->take(taken));
        }
        if (pending_return) {
            const uint32_t exc_return = *pending_return;
            pending_return.reset();
            return settle(exceptions->exception_return(exc_return));
        }
        if (error != UC_ERR_OK || !fault.empty()) {
            const std::string report = "CPU fault: " + error_report(error, at);
            stop_for_debugger({StopReason::kSignal, kSignalSegv});
            board.halt(kCpuFaultStatus, report);
            return false;
        }
        if (const uint32_t raised = raised_exception.exchange(0)) {
            return settle(exceptions->take({raised, 0, 0, 0, at, "an exception the probe raised"}));
        }
        if (semihost_pending) {
            semihost_pending = false;
            const uint32_t operation = reg(UC_ARM_REG_R0);
            const uint32_t argument = reg(UC_ARM_REG_R1);
            if (operation == SYS_EXIT) {
                stop_for_debugger({StopReason::kExited, argument == ADP_Stopped_ApplicationExit ? 0 : 1});
            }
            const uint32_t result = board.semihost(operation, argument);
            if (board.debug_halted()) {
                stop_for_debugger({StopReason::kSignal, kSignalTrap});
                wait_in_debug_state();
                return false;
            }
            const uint32_t next = at + 2;  // on past the BKPT
            uc_reg_write(uc, UC_ARM_REG_R0, &result);
            uc_reg_write(uc, UC_ARM_REG_PC, &next);
        }
        return !board.halted();
    }

    // Whether the CPU runs on after taking an exception: not after a lockup (`report`).
    bool settle(const std::string& lockup_report) {
        if (lockup_report.empty()) return true;
        stop_for_debugger({StopReason::kSignal, kSignalSegv});
        board.halt(kCpuFaultStatus, "CPU fault: " + lockup_report);
        return false;
    }

    // The core halted in Debug state runs nothing more; the engine ends from outside.
    void wait_in_debug_state() {
        while (!board.halted()) std::this_thread::sleep_for(kHaltPollInterval);
    }

    void stop_for_debugger(StopReason reason) {
        if (debug) debug->stop(reason);
    }

    // Unicorn's callbacks, with the Cpu (or its window) as user data.
    static void on_block(uc_engine*, uint64_t address, uint32_t size, void* user) {
        static_cast<Cpu*>(user)->count_block(address, size);
    }

    static void on_interrupt(uc_engine*, uint32_t number, void* user) {
        static_cast<Cpu*>(user)->take_interrupt(number);
    }

    // A load where nothing answers is a precise bus error; a store goes through the write
    // buffer first, so its bus error is imprecise, without an address (the Cortex-M3's, from
    // memory: UNVERIFIED). Either is found at the instruction that made it. A write to flash and
    // code outside flash remain the engine's reports: what the chip does there is not modelled.
    static bool on_bad_access(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t, void* user) {
        Cpu& cpu = *static_cast<Cpu*>(user);
        const uint32_t at = static_cast<uint32_t>(address);
        switch (type) {
        case UC_MEM_READ_UNMAPPED:
        case UC_MEM_WRITE_UNMAPPED: {
            const bool write = type == UC_MEM_WRITE_UNMAPPED;
            const uint32_t cfsr = write ? CFSR_IMPRECISERR : CFSR_PRECISERR | CFSR_BFARVALID;
            cpu.pending_fault = Exceptions::Fault{EXCEPTION_BUS_FAULT, cfsr, 0, at, 0,
                                                  std::string(access_name(type)) + " " + hex(at)};
            cpu.fault_in_block = true;
            cpu.failed_access = at;
            cpu.failed_write = write;
            break;
        }
        case UC_MEM_FETCH_UNMAPPED:
            cpu.pending_fault = Exceptions::Fault{EXCEPTION_BUS_FAULT, CFSR_IBUSERR, 0, 0, at,
                                                  std::string(access_name(type)) + " " + hex(at)};
            break;
        default:
            cpu.fault = std::string(access_name(type)) + " " + hex(address) + " (" + std::to_string(size) + " bytes)";
            cpu.fault_pc_is_block_start = type != UC_MEM_FETCH_PROT;
            break;
        }
        return false;
    }

    static uint64_t on_peripheral_read(uc_engine*, uint64_t offset, unsigned size, void* user) {
        auto* window = static_cast<Window*>(user);
        return window->cpu->peripheral_read(window->base + static_cast<uint32_t>(offset), size);
    }

    static void on_peripheral_write(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* user) {
        auto* window = static_cast<Window*>(user);
        window->cpu->peripheral_write(window->base + static_cast<uint32_t>(offset), size,
                                      static_cast<uint32_t>(value));
    }

};

namespace {

// Every step of setting up the CPU must work on a correctly installed Unicorn; one that does
// not leaves nothing sensible to run.
void require(uc_err error, const char* what) {
    if (error != UC_ERR_OK) {
        std::fprintf(stderr, "kestrevane-emu: %s: %s\n", what, uc_strerror(error));
        std::abort();
    }
}

}  // namespace

Emulator::Emulator(sim::Board& board) : cpu_(std::make_unique<Cpu>(board)) {
    Cpu& cpu = *cpu_;
    // No UC_MODE_MCLASS: with it Unicorn 2.0.1 builds a Cortex-M33 whatever model is asked
    // for, and runs DSP and floating-point code the M3 faults on. The M3 model is M-profile
    // by itself.
    require(uc_open(UC_ARCH_ARM, UC_MODE_THUMB, &cpu.uc), "uc_open");
    require(uc_ctl_set_cpu_model(cpu.uc, UC_CPU_ARM_CORTEX_M3), "Cortex-M3 model");
    cpu.exceptions.emplace(cpu.uc, cpu.memory, cpu.board);
    cpu.traps.emplace(cpu.uc, [&cpu](const Exceptions::Fault& fault) {
        if (!cpu.pending_fault) cpu.pending_fault = fault;
    });
    if (!cpu.memory.map(cpu.uc)) {
        require(UC_ERR_MAP, "flash and RAM");
    }
    for (std::size_t i = 0; i < kPeripheralWindows.size(); ++i) {
        cpu.windows[i] = {&cpu, kPeripheralWindows[i].base};
        require(uc_mmio_map(cpu.uc, kPeripheralWindows[i].base, kPeripheralWindows[i].size, &Cpu::on_peripheral_read,
                            &cpu.windows[i], &Cpu::on_peripheral_write, &cpu.windows[i]),
                "peripheral window");
    }
    uc_hook hook;
    require(uc_hook_add(cpu.uc, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&Cpu::on_interrupt), &cpu, 1, 0),
            "interrupt hook");
    // Only the accesses that fail anyway reach it: measured, it leaves the others as fast.
    require(uc_hook_add(cpu.uc, &hook, UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(&Cpu::on_bad_access), &cpu, 1,
                        0),
            "access hook");
    board.set_heap_reader([&cpu] { return cpu.marks.heap(); });
    board.set_stack_reader([&cpu] { return cpu.marks.stack(); });
    board.set_exception_raiser([&cpu](uint32_t exception) {
        cpu.raised_exception.store(exception);
        uc_emu_stop(cpu.uc);
    });
}

Emulator::~Emulator() {
    cpu_->board.set_instruction_counter(nullptr);
    cpu_->board.set_heap_reader(nullptr);
    cpu_->board.set_stack_reader(nullptr);
    cpu_->board.set_exception_raiser(nullptr);
    uc_close(cpu_->uc);
}

void Emulator::count_instructions() {
    Cpu& cpu = *cpu_;
    if (!cpu.flash_block_counts.empty()) return;
    cpu.flash_block_counts.assign(FLASH_SIZE / 2, 0);
    uc_hook hook;
    require(uc_hook_add(cpu.uc, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(&Cpu::on_block), &cpu, 1, 0),
            "block hook");
    cpu.board.set_instruction_counter([&cpu] { return cpu.executed.load(std::memory_order_relaxed); });
}

DebugTarget& Emulator::attach_debugger() {
    Cpu& cpu = *cpu_;
    if (!cpu.debug) {
        cpu.debug = std::make_unique<DebugHold>(cpu.uc, cpu.memory, cpu.board);
        uc_hook hook;
        require(uc_hook_add(cpu.uc, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(&DebugHold::on_block),
                            cpu.debug.get(), 1, 0),
                "debugger's block hook");
    }
    return *cpu.debug;
}

std::string Emulator::load(const std::vector<uint8_t>& file) {
    const image::Regions found = image::loadable_regions(file);
    if (!found.error.empty()) {
        return found.error;
    }
    for (const image::Region& region : found.regions) {
        if (!Memory::holds(region.address, region.size)) {
            return "bytes for " + hex(region.address) + " to " + hex(region.address + region.size - 1) +
                   " lie outside flash and RAM";
        }
        cpu_->memory.write(region.address, &file[region.file_offset], region.size);
    }
    std::string error;
    const auto table = image::vector_table_offset(file, error);
    if (!table) {
        return error;
    }
    const uint8_t* words = &file[*table];
    if (!image::vector_table_valid(words)) {
        return "invalid vector checksum (word 7): the boot ROM would not start this image";
    }
    // A raw .bin has no symbols: the heap and the stack are then not measured.
    const std::vector<image::ElfSymbol> symbols = image::is_elf(file) ? image::read_elf(file).symbols
                                                                        : std::vector<image::ElfSymbol>{};
    const MemoryMarks::Region stack = cpu_->marks.locate(symbols);
    if (stack.begin < stack.end && !cpu_->memory.set_stack(stack.begin, stack.end)) {
        return "Unicorn refused to map the RAM around the stack";
    }
    cpu_->initial_sp = image::load_le32(words);
    cpu_->reset_vector = image::load_le32(words + 4);
    return {};
}

void Emulator::run() {
    Cpu& cpu = *cpu_;
    // A halt can come from another thread (the console's end, the probe) while the CPU runs
    // code that touches no peripheral: look out for it and stop the CPU.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watcher([&] {
        std::unique_lock<std::mutex> lock(mutex);
        while (!finished.wait_for(lock, kHaltPollInterval, [&] { return done; })) {
            if (cpu.board.halted()) {
                uc_emu_stop(cpu.uc);
            }
        }
    });

    uc_reg_write(cpu.uc, UC_ARM_REG_SP, &cpu.initial_sp);
    uc_reg_write(cpu.uc, UC_ARM_REG_PC, &cpu.reset_vector);
    bool running = !cpu.board.halted();
    while (running) {
        cpu.traps->apply(cpu.board.configuration_control());
        const bool step = cpu.debug && cpu.debug->begin_slice();
        const uc_err error = uc_emu_start(cpu.uc, cpu.pc() | 1, kNoStopAddress, 0, 0);
        running = cpu.finish_slice(error);
        if (running && cpu.debug) {
            cpu.debug->after_slice(step);
            running = !cpu.board.halted();
        }
    }

    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_one();
    watcher.join();
}

uint64_t Emulator::instructions() const {
    return cpu_->executed.load(std::memory_order_relaxed);
}

uint64_t Emulator::waiting_instructions() const {
    return cpu_->waiting.load(std::memory_order_relaxed);
}

void Emulator::observe_blocks(BlockObserver observer) {
    cpu_->block_observer = std::move(observer);
}

void Emulator::observe_accesses(AccessObserver observer) {
    cpu_->access_observer = std::move(observer);
}

}  // namespace emu
