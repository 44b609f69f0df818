#ifndef KESTREVANE_TOOLS_EMU_EMULATOR_H
#define KESTREVANE_TOOLS_EMU_EMULATOR_H

// The LPC1768's Cortex-M3 in the Unicorn CPU emulator: the firmware image in flash, the RAM
// banks as plain memory, and every peripheral and core register served by the board model.
// Semihosting requests go to the board. Faults (an access the MPU forbids or where nothing
// answers, an instruction the core cannot run, code in an execute-never region, a bad
// EXC_RETURN), SVCs and the exceptions the probe raises (`fault hard|bus|usage|nmi`) are taken
// as the core takes them, into the image's own handlers (Exceptions; CCR's division and
// alignment traps: CcrTraps). A lockup, a write to the flash and code outside the flash halt
// the board with a one-line report of the engine's.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/Board.h"
#include "tools/emu/DebugTarget.h"

namespace emu {

// The board's halt status for a fault of the CPU itself.
constexpr int kCpuFaultStatus = 1;

class Emulator {
public:
    explicit Emulator(sim::Board& board);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Puts a firmware file (ELF or raw .bin) into memory; an error text when it cannot.
    std::string load(const std::vector<uint8_t>& file);

    // Runs from the reset vector on the calling thread until the board halts.
    void run();

    // Counts the instructions run, for instructions() and the probe's `instructions`; before
    // run(). Without it the CPU runs faster and instructions() stays 0.
    void count_instructions();

    // Lets a debugger (GdbServer) stop and inspect the CPU; before run().
    DebugTarget& attach_debugger();

    // Safe to read from any thread while run() goes on.
    uint64_t instructions() const;
    // The part of instructions() spent in busy waits on a peripheral.
    uint64_t waiting_instructions() const;

    // Called on the CPU thread with each block run (its address and instructions), for
    // profiles; set before run().
    using BlockObserver = std::function<void(uint32_t address, uint32_t instructions)>;
    void observe_blocks(BlockObserver observer);
    // Called on the CPU thread with each peripheral access the firmware makes (the value read
    // or written); set before run().
    using AccessObserver = std::function<void(uint32_t address, uint32_t value, bool write)>;
    void observe_accesses(AccessObserver observer);

private:
    struct Cpu;
    std::unique_ptr<Cpu> cpu_;
};

}  // namespace emu

#endif
