#ifndef KESTREVANE_TOOLS_EMU_DEBUG_TARGET_H
#define KESTREVANE_TOOLS_EMU_DEBUG_TARGET_H

// The emulated CPU as a debugger sees it: stopped and resumed from the debugger's thread, its
// registers and memory read and written only while it is stopped.

#include <cstdint>
#include <functional>
#include <vector>

namespace emu {

// Why the CPU stopped, in the remote protocol's terms.
struct StopReason {
    enum Kind { kSignal, kExited } kind = kSignal;
    int code = 0;  // the signal number, or the exit status
};

constexpr int kSignalInterrupt = 2;  // SIGINT: Ctrl-C from the debugger
constexpr int kSignalTrap = 5;       // SIGTRAP: a breakpoint, a step, the attach
constexpr int kSignalSegv = 11;      // SIGSEGV: a fault of the CPU

// r0-r15, then xPSR.
constexpr int kDebugRegisters = 17;
constexpr int kXpsrRegister = 16;

class DebugTarget {
public:
    virtual ~DebugTarget() = default;

    // Called on the CPU's thread each time it stops for the debugger, before it waits.
    virtual void on_stop(std::function<void(StopReason)> sink) = 0;
    // A debugger has connected: from now on the CPU stops for it.
    virtual void attach() = 0;
    // Asks the running CPU to stop; it reports the stop through on_stop's sink with `signal`.
    virtual void interrupt(int signal) = 0;
    // Lets a stopped CPU go on: one instruction, or until a breakpoint, an interrupt or the end.
    virtual void resume(bool single_step) = 0;
    virtual bool stopped() const = 0;

    // While stopped only.
    virtual uint32_t read_register(int number) = 0;
    virtual void write_register(int number, uint32_t value) = 0;
    // Flash and RAM directly, peripherals through the board model; false where nothing answers.
    virtual bool read_memory(uint32_t address, std::vector<uint8_t>& bytes) = 0;
    virtual bool write_memory(uint32_t address, const std::vector<uint8_t>& bytes) = 0;
    virtual bool set_breakpoint(uint32_t address) = 0;
    virtual bool clear_breakpoint(uint32_t address) = 0;
    // The debugger is gone: breakpoints leave, a stopped CPU goes on and stops no more; no
    // stop is told to the sink once this returns.
    virtual void detach() = 0;
    // The debugger ends the program ("kill"): the board halts.
    virtual void end() = 0;
};

}  // namespace emu

#endif
