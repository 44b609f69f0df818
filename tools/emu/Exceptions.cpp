/*
 * Moves the emulated CPU into and out of exception handlers by rewriting its registers through
 * Unicorn and its stack through Memory. A fault goes to take(), which settles the target, records
 * the status on the board and passes on to enter(); enter() stacks the frame and loads the vector,
 * and comes back to take() when the vector is unusable. exception_return() checks the EXC_RETURN
 * value and undoes the entry. The list active_ ties them together: entry appends to it, return
 * removes from it, and execution_priority() reads it to decide what may preempt. An empty string
 * means that the CPU goes on, other text is a lockup report.
 */
#include "tools/emu/Exceptions.h"

#include <algorithm>
#include <cstdio>

#include "chip/lpc1768.h"
#include "tools/image/little_endian.h"

namespace emu {
namespace {

using namespace lpc1768;

constexpr uint32_t kExcReturnToHandler = 0xFFFFFFF1;
constexpr uint32_t kExcReturnToMainStack = 0xFFFFFFF9;
constexpr uint32_t kExcReturnToProcessStack = 0xFFFFFFFD;
constexpr uint32_t kControlSpsel = 1u << 1;
constexpr uint32_t kIpsrMask = 0x1FF;
constexpr uint32_t kThumbBit = 1u << 24;  // xPSR's T
// The frame's xPSR bit 9: the stack pointer was moved down 4 bytes to align the frame to 8.
constexpr uint32_t kFrameRealigned = 1u << 9;
constexpr uint32_t kFrameWords = 8;
constexpr uint32_t kFrameBytes = 4 * kFrameWords;
// Both indices follow the order in which enter() lays out its words; exception_return() reads the
// frame by them.
constexpr uint32_t kFramePcWord = 6;
constexpr uint32_t kFrameXpsrWord = 7;
// Thread mode, no exception active and no mask: below every priority a byte can hold.
constexpr int kThreadPriority = 256;

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
    return text;
}

const char* exception_name(uint32_t exception) {
    switch (exception) {
    case EXCEPTION_NMI: return "NMI";
    case EXCEPTION_HARD_FAULT: return "HardFault";
    case EXCEPTION_MEM_MANAGE: return "MemManage";
    case EXCEPTION_BUS_FAULT: return "BusFault";
    case EXCEPTION_USAGE_FAULT: return "UsageFault";
    case EXCEPTION_SVCALL: return "SVCall";
    default: return "an exception";
    }
}

}  // namespace

uint32_t Exceptions::reg(int id) {
    uint32_t value = 0;
    uc_reg_read(uc_, id, &value);
    return value;
}

void Exceptions::set(int id, uint32_t value) {
    uc_reg_write(uc_, id, &value);
}

bool Exceptions::handler_mode() {
    return (reg(UC_ARM_REG_XPSR) & kIpsrMask) != 0;
}

// Ranges are half-open, so one that starts at frame + 32 or ends exactly at frame does not count
// as touched.
bool Exceptions::frame_forbidden(uint32_t frame) {
    for (const auto& [first, last] : board_.no_access_ranges()) {
        if (frame < last && first < frame + kFrameBytes) return true;
    }
    return false;
}

// A smaller number is more urgent, so each source can only lower the result. With a handler of
// priority 128 active, a BASEPRI of 64 gives 64, PRIMASK gives 0 and FAULTMASK gives -1.
int Exceptions::execution_priority() {
    int priority = kThreadPriority;
    for (const uint32_t exception : active_) priority = std::min(priority, board_.exception_priority(exception));
    const uint32_t basepri = reg(UC_ARM_REG_BASEPRI) & PRIORITY_IMPLEMENTED_MASK;
    // Zero in BASEPRI means no masking; passed to min() it would block everything as PRIMASK does.
    if (basepri != 0) priority = std::min(priority, static_cast<int>(basepri));
    if (reg(UC_ARM_REG_PRIMASK) & 1) priority = std::min(priority, 0);
    if (reg(UC_ARM_REG_FAULTMASK) & 1) priority = std::min(priority, -1);
    return priority;
}

std::string Exceptions::lockup(const std::string& what, uint32_t at) {
    const uint32_t ipsr = reg(UC_ARM_REG_XPSR) & kIpsrMask;
    return "lockup: " + what + " at pc " + hex(at) + " in " + exception_name(ipsr == 0 ? EXCEPTION_HARD_FAULT : ipsr);
}

std::string Exceptions::take(const Fault& fault) {
    const int current = execution_priority();
    uint32_t target = fault.exception;
    uint32_t hfsr = fault.hfsr;
    if (target == EXCEPTION_NMI) {
        if (current <= board_.exception_priority(EXCEPTION_NMI)) {
            // One flag holds the request, so several NMIs raised meanwhile are delivered as one.
            nmi_pending_ = true;
            return {};
        }
    } else if (target != EXCEPTION_HARD_FAULT &&
               (!board_.exception_handler_enabled(target) || board_.exception_priority(target) >= current)) {
        target = EXCEPTION_HARD_FAULT;
        hfsr |= HFSR_FORCED;
    }
    // The CFSR bits are recorded even when the fault escalates, so a HardFault handler can still
    // find the original cause.
    board_.record_fault(fault.cfsr, target == EXCEPTION_HARD_FAULT ? hfsr : 0, fault.address);
    // The comparison uses the priority from before this entry; once enter() has added the
    // HardFault to active_, it would hold every time.
    if (target == EXCEPTION_HARD_FAULT && current <= board_.exception_priority(EXCEPTION_HARD_FAULT)) {
        return lockup(fault.what, fault.return_address);
    }
    return enter(target, fault.return_address);
}

std::string Exceptions::enter(uint32_t exception, uint32_t return_address) {
    const uint32_t xpsr = reg(UC_ARM_REG_XPSR);
    const bool from_handler = (xpsr & kIpsrMask) != 0;
    const bool process_stack = !from_handler && (reg(UC_ARM_REG_CONTROL) & kControlSpsel);
    const uint32_t sp = reg(UC_ARM_REG_SP);
    // The frame is rounded down to 8 bytes: sp 0x10001004 less 32 is 0x10000FE4, which becomes
    // 0x10000FE0 with bit 9 set in the stacked xPSR. The return adds 32 and then 4, which gives
    // 0x10001004 again.
    const uint32_t frame = (sp - kFrameBytes) & ~7u;
    const uint32_t words[kFrameWords] = {reg(UC_ARM_REG_R0),  reg(UC_ARM_REG_R1), reg(UC_ARM_REG_R2),
                                         reg(UC_ARM_REG_R3),  reg(UC_ARM_REG_R12), reg(UC_ARM_REG_LR),
                                         return_address, xpsr | ((sp - kFrameBytes) % 8 != 0 ? kFrameRealigned : 0)};
    uint8_t bytes[kFrameBytes];
    for (uint32_t i = 0; i < kFrameWords; ++i) image::store_le32(bytes + 4 * i, words[i]);
    // A frame that cannot be stacked leaves only its status bit; entry goes on, with the stack
    // pointer moved as if it had been written.
    if (frame_forbidden(frame)) {
        board_.record_fault(CFSR_MSTKERR, 0, 0);
    } else if (!Memory::holds(frame, kFrameBytes) || !memory_.write(frame, bytes, kFrameBytes)) {
        board_.record_fault(CFSR_STKERR, 0, 0);
    }
    set(process_stack ? UC_ARM_REG_PSP : UC_ARM_REG_MSP, frame);
    set(UC_ARM_REG_CONTROL, reg(UC_ARM_REG_CONTROL) & ~kControlSpsel);
    set(UC_ARM_REG_SP, reg(UC_ARM_REG_MSP));
    set(UC_ARM_REG_LR, from_handler ? kExcReturnToHandler : process_stack ? kExcReturnToProcessStack : kExcReturnToMainStack);
    set(UC_ARM_REG_IPSR, exception);
    // Must come before the vector is read: a failure there goes through take(), which has to see
    // this exception as active. A HardFault whose own vector is unreadable then ends in a lockup,
    // not in endless recursion.
    active_.push_back(exception);

    uint8_t vector[4] = {};
    if (!memory_.read(board_.vector_table() + 4 * exception, vector, sizeof vector)) {
        return take({EXCEPTION_HARD_FAULT, 0, HFSR_VECTTBL, 0, return_address,
                     std::string("the vector table is unreadable for ") + exception_name(exception)});
    }
    const uint32_t handler = image::load_le32(vector);
    set(UC_ARM_REG_PC, handler & ~1u);  // each slice starts in Thumb state
    if (!(handler & 1)) {
        return take({EXCEPTION_USAGE_FAULT, CFSR_INVSTATE, 0, 0, handler & ~1u,
                     std::string(exception_name(exception)) + "'s vector without the Thumb bit"});
    }
    return {};
}

std::string Exceptions::exception_return(uint32_t exc_return) {
    const bool valid = exc_return == kExcReturnToHandler || exc_return == kExcReturnToMainStack ||
                       exc_return == kExcReturnToProcessStack;
    const bool to_thread = exc_return != kExcReturnToHandler;
    // With the list empty this counts one handler, so a return to thread mode is accepted and
    // 0xFFFFFFF1 is refused.
    const std::size_t active = std::max<std::size_t>(active_.size(), 1);  // a debugger may have set IPSR
    const bool nested_thread = to_thread && active > 1 && !(board_.configuration_control() & CCR_NONBASETHRDENA);
    if (!valid || nested_thread || (!to_thread && active == 1)) {
        return take({EXCEPTION_USAGE_FAULT, CFSR_INVPC, 0, 0, exc_return, "a bad EXC_RETURN " + hex(exc_return)});
    }
    const bool process_stack = exc_return == kExcReturnToProcessStack;
    const uint32_t frame = reg(process_stack ? UC_ARM_REG_PSP : UC_ARM_REG_MSP);
    uint8_t bytes[kFrameBytes];
    if (frame_forbidden(frame)) {
        return take({EXCEPTION_MEM_MANAGE, CFSR_MUNSTKERR, 0, 0, exc_return, "unstacking from a forbidden region"});
    }
    if (!memory_.read(frame, bytes, kFrameBytes)) {
        return take({EXCEPTION_BUS_FAULT, CFSR_UNSTKERR, 0, 0, exc_return, "unstacking from outside RAM"});
    }
    // Removed only after the frame has been read, so the faults above are still weighed against
    // the handler that is returning.
    if (!active_.empty()) active_.pop_back();
    uint32_t words[kFrameWords];
    for (uint32_t i = 0; i < kFrameWords; ++i) words[i] = image::load_le32(bytes + 4 * i);
    const int ids[] = {UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3, UC_ARM_REG_R12, UC_ARM_REG_LR};
    for (std::size_t i = 0; i < std::size(ids); ++i) set(ids[i], words[i]);
    const uint32_t xpsr = words[kFrameXpsrWord];
    const uint32_t sp = frame + kFrameBytes + ((xpsr & kFrameRealigned) ? 4 : 0);
    set(process_stack ? UC_ARM_REG_PSP : UC_ARM_REG_MSP, sp);
    // The stack selection comes from EXC_RETURN alone; the other CONTROL bits keep their values.
    const uint32_t control = reg(UC_ARM_REG_CONTROL) & ~kControlSpsel;
    set(UC_ARM_REG_CONTROL, process_stack ? control | kControlSpsel : control);
    set(UC_ARM_REG_SP, sp);
    set(UC_ARM_REG_XPSR, (xpsr & ~kFrameRealigned) | kThumbBit);
    set(UC_ARM_REG_IPSR, xpsr & kIpsrMask);
    set(UC_ARM_REG_PC, words[kFramePcWord] & ~1u);
    // Checked last, when the registers are those of the interrupted code, so the NMI stacks that
    // state and returns to it.
    if (nmi_pending_ && execution_priority() > board_.exception_priority(EXCEPTION_NMI)) {
        nmi_pending_ = false;
        return enter(EXCEPTION_NMI, words[kFramePcWord]);
    }
    return {};
}

}  // namespace emu
