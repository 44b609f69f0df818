#include "tools/emu/Emulator.h"

#include <unicorn/unicorn.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "chip/lpc1768.h"
#include "tools/emu/WaitMeter.h"
#include "tools/emu/elf_symbol.h"
#include "tools/emu/thumb_code.h"
#include "tools/image/firmware_file.h"
#include "tools/image/little_endian.h"
#include "tools/image/vector_table.h"

namespace emu {
namespace {

using namespace lpc1768;

struct MemoryRegion {
    const char* name;
    uint32_t base;
    uint32_t size;
    uint32_t protection;
};

constexpr std::array<MemoryRegion, 4> kMemory{{
    {"flash", FLASH_BASE, FLASH_SIZE, UC_PROT_READ | UC_PROT_EXEC},
    {"local SRAM", LOCAL_SRAM_BASE, LOCAL_SRAM_SIZE, UC_PROT_ALL},
    {"AHB SRAM bank 0", AHB_SRAM0_BASE, AHB_SRAM_BANK_SIZE, UC_PROT_ALL},
    {"AHB SRAM bank 1", AHB_SRAM1_BASE, AHB_SRAM_BANK_SIZE, UC_PROT_ALL},
}};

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
constexpr auto kHaltPollInterval = std::chrono::milliseconds(2);
// The image's program break (targets/lpc1768/boot/heap.c) and where its heap starts.
constexpr const char* kHeapBreakSymbol = "kv_heap_break";
constexpr const char* kHeapStartSymbol = "__heap_start";

std::string hex(uint64_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08llx", static_cast<unsigned long long>(value));
    return text;
}

const char* interrupt_name(uint32_t number) {
    switch (number) {
    case 1: return "undefined instruction";
    case 2: return "supervisor call";
    case 3: return "prefetch abort";
    case 4: return "data abort";
    case kBreakpointInterrupt: return "breakpoint";
    default: return "CPU exception";
    }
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

const MemoryRegion* memory_holding(uint32_t address, std::size_t size) {
    for (const MemoryRegion& region : kMemory) {
        if (address >= region.base && size <= region.size && address - region.base <= region.size - size) {
            return &region;
        }
    }
    return nullptr;
}

}  // namespace

struct Emulator::Cpu {
    struct Window {
        Cpu* cpu;
        uint32_t base;
    };

    sim::Board& board;
    uc_engine* uc = nullptr;
    std::array<Window, kPeripheralWindows.size()> windows{};
    uint32_t initial_sp = 0;
    uint32_t reset_vector = 0;

    // Written only on the CPU thread; read from any.
    std::atomic<uint64_t> executed{0};
    std::atomic<uint64_t> waiting{0};
    WaitMeter meter;
    // Where the image keeps its program break and where its heap starts; 0 until an image
    // with both symbols is loaded. Set before run(), read by the probe's thread.
    std::atomic<uint32_t> heap_break_at{0};
    std::atomic<uint32_t> heap_start{0};
    // Instructions per translated block, keyed by (address, size).
    std::unordered_map<uint64_t, uint32_t> block_instructions;
    Emulator::BlockObserver block_observer;

    // Why the last emulation slice stopped, as the hooks saw it.
    bool semihost_pending = false;
    std::string fault;
    // Unicorn keeps the PC exact for instruction faults only; a data access fault leaves it at
    // the start of the translated block.
    bool fault_pc_is_block_start = false;

    explicit Cpu(sim::Board& b) : board(b) {}

    void count_block(uint64_t address, uint32_t size) {
        const uint64_t key = (address << 32) | size;
        auto found = block_instructions.find(key);
        if (found == block_instructions.end()) {
            std::vector<uint8_t> code(size);
            uc_mem_read(uc, address, code.data(), size);
            found = block_instructions.emplace(key, thumb_instruction_count(code.data(), size)).first;
        }
        executed.store(executed.load(std::memory_order_relaxed) + found->second, std::memory_order_relaxed);
        if (block_observer) {
            block_observer(static_cast<uint32_t>(address), found->second);
        }
    }

    uint32_t pc() {
        uint32_t value = 0;
        uc_reg_read(uc, UC_ARM_REG_PC, &value);
        return value;
    }

    sim::HeapMark heap_mark() {
        sim::HeapMark mark;
        const uint32_t at = heap_break_at.load();
        const uint32_t start = heap_start.load();
        // From the probe's thread while the CPU runs: the RAM is plain host memory, and the
        // break is one aligned word the firmware stores whole.
        uint8_t word[4] = {};
        if (at == 0 || uc_mem_read(uc, at, word, sizeof word) != UC_ERR_OK) {
            mark.error = "the image names no heap break (a .bin has no symbols)";
            return mark;
        }
        mark.break_address = image::load_le32(word);
        if (mark.break_address < start) {
            mark.error = "the heap break is not set yet";  // before start-up copied the data
            return mark;
        }
        mark.bytes_in_use = mark.break_address - start;
        return mark;
    }

    uint32_t reg(int id) {
        uint32_t value = 0;
        uc_reg_read(uc, id, &value);
        return value;
    }

    void take_interrupt(uint32_t number) {
        uint8_t code[2] = {};
        const uint32_t at = pc();
        uc_mem_read(uc, at, code, sizeof code);
        if (number == kBreakpointInterrupt && image::load_le16(code) == kSemihostingBkpt) {
            semihost_pending = true;
        } else {
            fault = std::string(interrupt_name(number)) + " (interrupt " + std::to_string(number) + ") at " + hex(at);
        }
        uc_emu_stop(uc);
    }

    uint32_t peripheral_read(uint32_t address, unsigned size) {
        meter.peripheral_read(address, executed.load(std::memory_order_relaxed));
        waiting.store(meter.waiting(), std::memory_order_relaxed);
        const uint32_t value = board.read(address, size);
        stop_if_halted();
        return value;
    }

    void peripheral_write(uint32_t address, unsigned size, uint32_t value) {
        meter.peripheral_write();
        board.write(address, value, size);
        stop_if_halted();
    }

    void stop_if_halted() {
        if (board.halted()) {
            uc_emu_stop(uc);
        }
    }

    // The result of one slice: false once the board has halted.
    bool finish_slice(uc_err error, uint64_t& next_pc) {
        const uint32_t at = pc();
        next_pc = at | 1;
        if (board.halted()) {
            return false;
        }
        if (error != UC_ERR_OK || !fault.empty()) {
            const std::string what = fault.empty() ? std::string(uc_strerror(error)) : fault;
            const char* pc_name = fault_pc_is_block_start ? ", in the block from pc " : ", pc ";
            board.halt(kCpuFaultStatus, "CPU fault: " + what + pc_name + hex(at));
            return false;
        }
        if (semihost_pending) {
            semihost_pending = false;
            const uint32_t result = board.semihost(reg(UC_ARM_REG_R0), reg(UC_ARM_REG_R1));
            uc_reg_write(uc, UC_ARM_REG_R0, &result);
            next_pc = (at + 2) | 1;  // on past the BKPT
        }
        return !board.halted();
    }
    // Unicorn's callbacks, with the Cpu (or its window) as user data.
    static void on_block(uc_engine*, uint64_t address, uint32_t size, void* user) {
        static_cast<Cpu*>(user)->count_block(address, size);
    }

    static void on_interrupt(uc_engine*, uint32_t number, void* user) {
        static_cast<Cpu*>(user)->take_interrupt(number);
    }

    static bool on_bad_access(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t, void* user) {
        Cpu& cpu = *static_cast<Cpu*>(user);
        cpu.fault = std::string(access_name(type)) + " " + hex(address) + " (" + std::to_string(size) + " bytes)";
        cpu.fault_pc_is_block_start = type != UC_MEM_FETCH_UNMAPPED && type != UC_MEM_FETCH_PROT;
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
    require(uc_open(UC_ARCH_ARM, static_cast<uc_mode>(UC_MODE_THUMB | UC_MODE_MCLASS), &cpu.uc), "uc_open");
    require(uc_ctl_set_cpu_model(cpu.uc, UC_CPU_ARM_CORTEX_M3), "Cortex-M3 model");
    for (const MemoryRegion& region : kMemory) {
        require(uc_mem_map(cpu.uc, region.base, region.size, region.protection), region.name);
    }
    for (std::size_t i = 0; i < kPeripheralWindows.size(); ++i) {
        cpu.windows[i] = {&cpu, kPeripheralWindows[i].base};
        require(uc_mmio_map(cpu.uc, kPeripheralWindows[i].base, kPeripheralWindows[i].size, &Cpu::on_peripheral_read,
                            &cpu.windows[i], &Cpu::on_peripheral_write, &cpu.windows[i]),
                "peripheral window");
    }
    uc_hook hook;
    require(uc_hook_add(cpu.uc, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(&Cpu::on_block), &cpu, 1, 0),
            "block hook");
    require(uc_hook_add(cpu.uc, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&Cpu::on_interrupt), &cpu, 1, 0),
            "interrupt hook");
    require(uc_hook_add(cpu.uc, &hook, UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(&Cpu::on_bad_access), &cpu, 1,
                        0),
            "access hook");
    board.set_instruction_counter([&cpu] { return cpu.executed.load(std::memory_order_relaxed); });
    board.set_heap_reader([&cpu] { return cpu.heap_mark(); });
}

Emulator::~Emulator() {
    cpu_->board.set_instruction_counter(nullptr);
    cpu_->board.set_heap_reader(nullptr);
    uc_close(cpu_->uc);
}

std::string Emulator::load(const std::vector<uint8_t>& file) {
    const image::Regions found = image::loadable_regions(file);
    if (!found.error.empty()) {
        return found.error;
    }
    for (const image::Region& region : found.regions) {
        if (memory_holding(region.address, region.size) == nullptr) {
            return "bytes for " + hex(region.address) + " to " + hex(region.address + region.size - 1) +
                   " lie outside flash and RAM";
        }
        uc_mem_write(cpu_->uc, region.address, &file[region.file_offset], region.size);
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
    const auto heap_break_at = elf_symbol(file, kHeapBreakSymbol);
    const auto heap_start = elf_symbol(file, kHeapStartSymbol);
    if (heap_break_at && heap_start) {
        cpu_->heap_start = *heap_start;
        cpu_->heap_break_at = *heap_break_at;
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
    uint64_t pc = cpu.reset_vector | 1;
    bool running = !cpu.board.halted();
    while (running) {
        const uc_err error = uc_emu_start(cpu.uc, pc, kNoStopAddress, 0, 0);
        running = cpu.finish_slice(error, pc);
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

}  // namespace emu
