#include "tools/emu/DebugHold.h"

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
    stopped_ = true;
    go_ = false;
    const auto sink = stop_sink_;
    lock.unlock();
    // What the firmware sent before the stop goes out now, not when it next runs.
    board_.flush_console();
    sink(reason);
    lock.lock();
    if (reason.kind == StopReason::kExited) {
        stopped_ = false;
        return;
    }
    resumed_.wait(lock, [&] { return go_ || !attached_; });
    stopped_ = false;
    go_ = false;
    resumed_at_ = pc();
    passing_breakpoint_ = breakpoints_.count(resumed_at_) != 0;
}

void DebugHold::after_slice(bool stepped) {
    if (breakpoint_hit_ || stepped) {
        breakpoint_hit_ = false;
        stop({StopReason::kSignal, kSignalTrap});
    } else if (const int signal = interrupt_signal_.load()) {
        if (interrupted_) {
            // Unicorn 2.0.1 leaves the PC of an earlier block when a block hook stops the
            // CPU; the registers stand at this block's start, so resume there.
            interrupted_ = false;
            const uint32_t at = interrupted_at_ | 1;
            uc_reg_write(uc_, UC_ARM_REG_PC, &at);
        }
        stop({StopReason::kSignal, signal});
    }
}

bool DebugHold::single_stepping() {
    std::lock_guard<std::mutex> lock(mutex_);
    return single_step_ && attached_;
}

void DebugHold::on_breakpoint(uc_engine*, uint64_t address, uint32_t, void* hold) {
    static_cast<DebugHold*>(hold)->hit_breakpoint(static_cast<uint32_t>(address));
}

void DebugHold::hit_breakpoint(uint32_t address) {
    if (passing_breakpoint_ && address == resumed_at_) {
        passing_breakpoint_ = false;
        return;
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
    std::lock_guard<std::mutex> lock(mutex_);
    attached_ = true;
}

void DebugHold::interrupt(int signal) {
    interrupt_signal_ = signal;  // on_block stops the CPU
}

void DebugHold::on_block(uc_engine* uc, uint64_t address, uint32_t, void* hold) {
    auto* self = static_cast<DebugHold*>(hold);
    if (self->interrupt_signal_.load(std::memory_order_relaxed) == 0) return;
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
        uc_ctl_flush_tlb(uc_);  // the bytes may be code (see set_breakpoint)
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
    if (breakpoints_.count(address)) return true;
    if (!Memory::in_flash(address, 2)) return false;  // code runs from flash only
    uc_hook hook;
    if (uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&DebugHold::on_breakpoint), this, address,
                    address) != UC_ERR_OK) {
        return false;
    }
    breakpoints_[address] = hook;
    // Translated code carries its hooks: translate anew. All of it: after Unicorn 2.0.1 has
    // dropped only the blocks at one address, a later stop can report a wrong PC.
    uc_ctl_flush_tlb(uc_);
    return true;
}

bool DebugHold::clear_breakpoint(uint32_t address) {
    const auto found = breakpoints_.find(address);
    if (found == breakpoints_.end()) return true;
    uc_hook_del(uc_, found->second);
    breakpoints_.erase(found);
    uc_ctl_flush_tlb(uc_);
    return true;
}

void DebugHold::detach() {
    while (!breakpoints_.empty()) clear_breakpoint(breakpoints_.begin()->first);
    std::lock_guard<std::mutex> lock(mutex_);
    attached_ = false;
    single_step_ = false;
    go_ = true;
    resumed_.notify_all();
}

void DebugHold::end() {
    board_.halt(0, "ended by the debugger");
    detach();
}

}  // namespace emu
