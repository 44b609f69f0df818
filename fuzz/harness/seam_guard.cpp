#include "fuzz/harness/seam_guard.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "chip/lpc1768.h"
#include "fuzz/harness/lost_allocations.h"
#include "targets/host/host_board.h"

extern "C" {
uint32_t __real_host_seam_read(uint32_t address, unsigned size);
void __real_host_seam_write(uint32_t address, uint32_t value, unsigned size);
uint32_t __real_host_seam_semihost(uint32_t operation, uint32_t argument);
}

namespace harness {
namespace {

// No command touches registers this often; more is a loop that never ends.
constexpr std::uint64_t kAccessesPerLine = 20000000;
// The board model starts to pace a poll of an empty receiver after three reads; the harness
// offers a byte before that and gives up on the next empty poll.
constexpr unsigned kOfferByteAtPoll = 2;
constexpr unsigned kGiveUpAtPoll = 3;

constexpr uint32_t kUartBases[] = {lpc1768::UART0_BASE, lpc1768::UART1_BASE, lpc1768::UART2_BASE,
                                   lpc1768::UART3_BASE};

struct Watch {
    std::jmp_buf* escape = nullptr;
    std::uint64_t accesses = 0;
    int polled_uart = -1;
    unsigned empty_polls = 0;
};

Watch watch;

int uart_of_line_status(uint32_t address) {
    for (int n = 0; n < 4; ++n) {
        if (address == kUartBases[n] + lpc1768::UART_LSR) return n;
    }
    return -1;
}

// What a far end that answers when asked would send. Through the probe for the console too:
// its paced feed would wait for a receive pin that may never be routed.
void offer_byte(int uart) { host::board().probe("uart " + std::to_string(uart) + " send U"); }

[[noreturn]] void escape_with(int how) {
    std::jmp_buf* escape = watch.escape;
    watch.escape = nullptr;
    std::longjmp(*escape, how);
}

void after_access(uint32_t address, uint32_t value, bool read) {
    if (watch.escape == nullptr) return;
    if (host::board().halted()) escape_with(kEscapeHalted);
    if (++watch.accesses > kAccessesPerLine) {
        dprintf(2, "kestrevane harness: a command made %llu register accesses without ending\n",
                static_cast<unsigned long long>(watch.accesses));
        std::abort();
    }
    const int uart = read ? uart_of_line_status(address) : -1;
    if (uart < 0 || (value & lpc1768::LSR_RDR) != 0) {
        watch.polled_uart = -1;
        watch.empty_polls = 0;
        return;
    }
    if (uart != watch.polled_uart) {
        watch.polled_uart = uart;
        watch.empty_polls = 0;
    }
    ++watch.empty_polls;
    if (watch.empty_polls == kOfferByteAtPoll) offer_byte(uart);
    if (watch.empty_polls >= kGiveUpAtPoll) escape_with(kEscapeBlocked);
}

}  // namespace

void guard_enter(std::jmp_buf* escape) { watch = Watch{escape}; }

void guard_leave() { watch.escape = nullptr; }

}  // namespace harness

extern "C" uint32_t __wrap_host_seam_read(uint32_t address, unsigned size) {
    uint32_t value;
    {
        harness::PausedRecording board_allocations;
        value = __real_host_seam_read(address, size);
    }
    harness::after_access(address, value, true);
    return value;
}

extern "C" void __wrap_host_seam_write(uint32_t address, uint32_t value, unsigned size) {
    {
        harness::PausedRecording board_allocations;
        __real_host_seam_write(address, value, size);
    }
    harness::after_access(address, value, false);
}

extern "C" uint32_t __wrap_host_seam_semihost(uint32_t operation, uint32_t argument) {
    uint32_t result;
    {
        harness::PausedRecording board_allocations;
        result = __real_host_seam_semihost(operation, argument);
    }
    harness::after_access(0, 0, false);
    return result;
}
