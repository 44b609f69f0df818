#include "tools/emu/DebugHold.h"

#include "chip/lpc1768.h"

namespace emu {
namespace {

// The debugger's register numbers: r0-r12, sp, lr, pc, then xPSR.
int register_id(int number) {
    switch (number) {
    case 13: return UC_ARM_REG_SP;
    case 14: return UC_ARM_REG_LR;
    case 15: return UC_ARM_REG_PC;
    case kXpsrRegister: return UC_ARM_REG_XPSR;
    default: return UC_ARM_REG_R0 + number;
    }
}

// Peripherals are read and written in the widest accesses the alignment allows, as a
// debugger's bus would.
unsigned access_size(uint32_t address, std::size_t left) {
    if (address % 4 == 0 && left >= 4) return 4;
    if (address % 2 == 0 && left >= 2) return 2;
    return 1;
}

}  // namespace

void DebugHold::stop(StopReason reason) {
    std::unique_lock<std::mutex> lock(mutex_);
    interrupt_signal_ = 0;
    if (!attached_ || !stop_sink_) return;
    const unsigned session = sessions_;  // the debugger this stop is for
    stopped_ = true;
    go_ = false;
    lock.unlock();
    // What the firmware sent before the stop goes out now, not when it next runs.
    board_.flush_console();
    lock.lock();
    if (sessions_ != session) {
        stopped_ = false;  // that debugger has left meanwhile
        return;
    }
    const auto sink = stop_sink_;
    in_sink_ = true;
    lock.unlock();
    sink(reason);
    lock.lock();
    in_sink_ = false;
    sink_left_.notify_all();
    if (reason.kind == StopReason::kExited) {
        stopped_ = false;
        return;
    }
    resumed_.wait(lock, [&] { return go_ || sessions_ != session; });
    stopped_ = false;
    go_ = false;
    resumed_at_ = pc();
    passing_breakpoint_ = breakpoints_.count(resumed_at_) != 0;
    lock.unlock();
    apply_changes();
}

void DebugHold::after_slice(bool stepped) {
    if (interrupted_) {
        // Unicorn 2.0.1 leaves the PC of an earlier block when a block hook stops the CPU;
        // the registers stand at this block's start, so resume there.
        interrupted_ = false;
        const uint32_t at = interrupted_at_ | 1;
        uc_reg_write(uc_, UC_ARM_REG_PC, &at);
    }
    apply_changes();
    if (breakpoint_hit_ || stepped) {
        breakpoint_hit_ = false;
        stop({StopReason::kSignal, kSignalTrap});
    } else if (const int signal = interrupt_signal_.load()) {
        stop({StopReason::kSignal, signal});
    }
}

void DebugHold::apply_changes() {
    if (!changed_.load()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    changed_ = false;
    bool retranslating = code_written_;
    code_written_ = false;
    for (auto hook = hooks_.begin(); hook != hooks_.end();) {
        if (breakpoints_.count(hook->first)) {
            ++hook;
            continue;
        }
        uc_hook_del(uc_, hook->second);
        hook = hooks_.erase(hook);
        retranslating = true;
    }
    for (const uint32_t address : breakpoints_) {
        uc_hook hook;
        if (hooks_.count(address) ||
            uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&DebugHold::on_breakpoint), this, address,
                        address) != UC_ERR_OK) {
            continue;
        }
        hooks_.emplace(address, hook);
        retranslating = true;
    }
    if (retranslating) retranslate();
}

void DebugHold::retranslate() {
    // Only the flash holds code; dropping its blocks leaves the cache's memory as it is.
    uc_ctl_remove_cache(uc_, lpc1768::FLASH_BASE, lpc1768::FLASH_BASE + lpc1768::FLASH_SIZE);
}

bool DebugHold::begin_slice() {
    bool step = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        step = single_step_ && attached_;
    }
    if (step != (step_hook_ != 0)) {
        if (!step) {
            uc_hook_del(uc_, step_hook_);
            step_hook_ = 0;
        } else if (uc_hook_add(uc_, &step_hook_, UC_HOOK_CODE, reinterpret_cast<void*>(&DebugHold::on_step), this, 1,
                               0) != UC_ERR_OK) {
            step_hook_ = 0;
            step = false;  // runs on instead: the interrupt gdb sends after a while stops it
        }
        retranslate();  // code translated before knows nothing of the hook, or still calls it
    }
    step_begun_ = false;
    return step;
}

void DebugHold::on_step(uc_engine* uc, uint64_t, uint32_t, void* hold) {
    auto* self = static_cast<DebugHold*>(hold);
    if (self->step_begun_) {
        uc_emu_stop(uc);  // before the instruction after the step's
        return;
    }
    self->step_begun_ = true;
}

void DebugHold::on_breakpoint(uc_engine*, uint64_t address, uint32_t, void* hold) {
    static_cast<DebugHold*>(hold)->hit_breakpoint(static_cast<uint32_t>(address));
}

void DebugHold::hit_breakpoint(uint32_t address) {
    if (passing_breakpoint_ && address == resumed_at_) {
        passing_breakpoint_ = false;
        return;
    }
    if (changed_.load()) {
        // The debugger has cleared breakpoints (or left) since the hooks were applied.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!attached_ || !breakpoints_.count(address)) return;
    }
    breakpoint_hit_ = true;
    uc_emu_stop(uc_);
}

uint32_t DebugHold::pc() {
    uint32_t value = 0;
    uc_reg_read(uc_, UC_ARM_REG_PC, &value);
    return value;
}

void DebugHold::on_stop(std::function<void(StopReason)> sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_sink_ = std::move(sink);
}

void DebugHold::attach() {
    board_.debugger_connected();
    std::lock_guard<std::mutex> lock(mutex_);
    attached_ = true;
}

void DebugHold::interrupt(int signal) {
    interrupt_signal_ = signal;  // on_block stops the CPU
}

void DebugHold::on_block(uc_engine* uc, uint64_t address, uint32_t, void* hold) {
    auto* self = static_cast<DebugHold*>(hold);
    // An interrupt, or breakpoints to apply that the debugger left behind as it went.
    if (self->interrupt_signal_.load(std::memory_order_relaxed) == 0 &&
        !self->changed_.load(std::memory_order_relaxed)) {
        return;
    }
    self->interrupted_ = true;
    self->interrupted_at_ = static_cast<uint32_t>(address);
    uc_emu_stop(uc);
}

void DebugHold::resume(bool single_step) {
    std::lock_guard<std::mutex> lock(mutex_);
    single_step_ = single_step;
    go_ = true;
    resumed_.notify_all();
}

bool DebugHold::stopped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
}

uint32_t DebugHold::read_register(int number) {
    uint32_t value = 0;
    if (number >= 0 && number < kDebugRegisters) uc_reg_read(uc_, register_id(number), &value);
    return value;
}

void DebugHold::write_register(int number, uint32_t value) {
    if (number >= 0 && number < kDebugRegisters) uc_reg_write(uc_, register_id(number), &value);
}

bool DebugHold::read_memory(uint32_t address, std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return true;
    if (Memory::holds(address, bytes.size())) return memory_.read(address, bytes.data(), bytes.size());
    for (std::size_t done = 0; done < bytes.size();) {
        const uint32_t at = address + static_cast<uint32_t>(done);
        const unsigned size = access_size(at, bytes.size() - done);
        uint32_t value = 0;
        if (!board_.debug_read(at, size, value)) return false;
        for (unsigned i = 0; i < size; ++i) bytes[done + i] = static_cast<uint8_t>(value >> (8 * i));
        done += size;
    }
    return true;
}

bool DebugHold::write_memory(uint32_t address, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return true;
    if (Memory::holds(address, bytes.size())) {
        const bool written = memory_.write(address, bytes.data(), bytes.size());
        if (Memory::in_flash(address, bytes.size())) {
            // New code: translated afresh once the CPU goes on.
            std::lock_guard<std::mutex> lock(mutex_);
            code_written_ = true;
            changed_ = true;
        }
        return written;
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const uint32_t at = address + static_cast<uint32_t>(done);
        const unsigned size = access_size(at, bytes.size() - done);
        uint32_t value = 0;
        for (unsigned i = 0; i < size; ++i) value |= uint32_t{bytes[done + i]} << (8 * i);
        if (!board_.debug_write(at, value, size)) return false;
        done += size;
    }
    return true;
}

bool DebugHold::set_breakpoint(uint32_t address) {
    if (!Memory::in_flash(address, 2)) return false;  // code runs from flash only
    std::lock_guard<std::mutex> lock(mutex_);
    if (breakpoints_.insert(address).second) changed_ = true;
    return true;
}

bool DebugHold::clear_breakpoint(uint32_t address) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (breakpoints_.erase(address)) changed_ = true;
    return true;
}

void DebugHold::detach() {
    // The CPU may be running: its thread removes the hooks (on_block stops it for that).
    std::unique_lock<std::mutex> lock(mutex_);
    ++sessions_;
    if (!breakpoints_.empty()) {
        breakpoints_.clear();
        changed_ = true;
    }
    attached_ = false;
    single_step_ = false;
    go_ = true;
    resumed_.notify_all();
    // A stop the CPU is telling the sink about is for the debugger that leaves: once the
    // sink returns, none is.
    sink_left_.wait(lock, [&] { return !in_sink_; });
}

void DebugHold::end() {
    board_.halt(0, "ended by the debugger");
    detach();
}

}  // namespace emu
