/*
 * Backs the change count with a non-blocking eventfd: signal() adds one to its counter, which
 * makes the descriptor readable, and clear() reads the counter back to zero.
 */
#include "sim/ChangeCount.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace sim {

ChangeCount::ChangeCount() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "change count eventfd");
}

ChangeCount::~ChangeCount() { ::close(fd_); }

void ChangeCount::signal() {
    const std::uint64_t one = 1;
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void ChangeCount::clear() {
    std::uint64_t value;
    // With nothing signalled the read fails with EAGAIN, which ends the loop instead of blocking.
    while (::read(fd_, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

}  // namespace sim
