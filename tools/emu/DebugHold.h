#ifndef KESTREVANE_TOOLS_EMU_DEBUG_HOLD_H
#define KESTREVANE_TOOLS_EMU_DEBUG_HOLD_H

// A debugger's hold on the emulated CPU: the CPU's thread stops here for it (a breakpoint, a
// step, an interrupt, a fault, the program's exit) and waits until it lets go; meanwhile the
// debugger's thread reads and writes registers and memory. Breakpoints are Unicorn code hooks
// on their address, so the flash holds the image unchanged; the debugger's thread only keeps
// the set it wants, and the CPU's thread, the one that runs the translated code, adds and
// removes the hooks, outside Unicorn's run and all at once (one retranslation for any number
// of them: each costs Unicorn 2.0.1 milliseconds, and a full flush of its code cache touches
// a gigabyte of memory). An interrupt takes effect where the
// next translated block starts: a stop asked from another thread lands after whichever memory
// access the CPU is making, and Unicorn 2.0.1 then gives the block's first address as the PC,
// so resuming there would run the block's first instructions twice. Even from the block hook
// Unicorn 2.0.1 leaves the PC where an earlier block left it, so the hold puts the block's
// address there itself.

#include <unicorn/unicorn.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "sim/Board.h"
#include "tools/emu/DebugTarget.h"
#include "tools/emu/Memory.h"

namespace emu {

class DebugHold : public DebugTarget {
public:
    DebugHold(uc_engine* uc, Memory& memory, sim::Board& board) : uc_(uc), memory_(memory), board_(board) {}

    // --- the CPU's thread ------------------------------------------------------------------
    // Tells a connected debugger why the CPU stopped and waits until it lets the CPU go on;
    // an exit is only told, the program is gone. Nothing without a debugger.
    void stop(StopReason reason);
    // After a slice that ended without a halt: the stop a breakpoint, the step (`stepped`) or
    // an interrupt asks for; the breakpoints a debugger changed while the CPU ran (it left).
    void after_slice(bool stepped);
    // Before each slice: true when it is to be one instruction, a debugger's step. A hook of
    // the hold's own stops the CPU after it: Unicorn's instruction count would, but Unicorn
    // 2.0.1 flushes all its translated code (touching a gigabyte of memory) each time a run
    // without a count follows one with.
    bool begin_slice();
    // Unicorn's block hook: an interrupt stops the CPU where a translated block starts.
    static void on_block(uc_engine* uc, uint64_t address, uint32_t size, void* hold);

    // --- the debugger's thread (DebugTarget) -----------------------------------------------
    void on_stop(std::function<void(StopReason)> sink) override;
    void attach() override;
    void interrupt(int signal) override;
    void resume(bool single_step) override;
    bool stopped() const override;
    uint32_t read_register(int number) override;
    void write_register(int number, uint32_t value) override;
    bool read_memory(uint32_t address, std::vector<uint8_t>& bytes) override;
    bool write_memory(uint32_t address, const std::vector<uint8_t>& bytes) override;
    bool set_breakpoint(uint32_t address) override;
    bool clear_breakpoint(uint32_t address) override;
    void detach() override;
    void end() override;

private:
    static void on_breakpoint(uc_engine*, uint64_t address, uint32_t, void* hold);
    static void on_step(uc_engine* uc, uint64_t, uint32_t, void* hold);
    // Drops the code Unicorn has translated, so that hooks added or removed since apply.
    void retranslate();
    void hit_breakpoint(uint32_t address);
    // On the CPU's thread, outside Unicorn's run: hooks for the breakpoints wanted and none
    // for the others; translated code dropped if anything changed.
    void apply_changes();
    uint32_t pc();

    uc_engine* uc_;
    Memory& memory_;
    sim::Board& board_;

    mutable std::mutex mutex_;
    std::condition_variable resumed_;
    std::function<void(StopReason)> stop_sink_;
    std::atomic<int> interrupt_signal_{0};  // non-zero: stop at the next chance with this signal
    bool attached_ = false;                 // a debugger is connected
    unsigned sessions_ = 0;                 // debuggers that have left
    bool in_sink_ = false;                  // the CPU's thread is telling the sink of a stop
    std::condition_variable sink_left_;
    bool stopped_ = false;
    bool go_ = false;
    bool single_step_ = false;

    // The breakpoints the debugger wants, and whether they or the code changed since the CPU's
    // thread last applied them. `changed_` is also read without the lock, as a hint.
    std::set<uint32_t> breakpoints_;
    std::atomic<bool> changed_{false};
    bool code_written_ = false;

    // The CPU's thread only.
    std::map<uint32_t, uc_hook> hooks_;
    uc_hook step_hook_ = 0;  // while stepping
    bool step_begun_ = false;  // the step's instruction has been reached
    bool breakpoint_hit_ = false;
    uint32_t resumed_at_ = 0;  // a breakpoint here is passed once: the CPU resumes on top of it
    bool passing_breakpoint_ = false;
    // Set on the CPU's thread: the block at whose start an interrupt stopped the CPU.
    bool interrupted_ = false;
    uint32_t interrupted_at_ = 0;
};

}  // namespace emu

#endif
