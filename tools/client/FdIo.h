#ifndef KESTREVANE_TOOLS_CLIENT_FDIO_H
#define KESTREVANE_TOOLS_CLIENT_FDIO_H

// Deadline-bound reads and writes on non-blocking descriptors, shared by the transports.

#include <csignal>
#include <optional>
#include <string>
#include <string_view>

#include "tools/client/Transport.h"

namespace kestrevane {

// Marks `fd` non-blocking and close-on-exec.
void make_nonblocking(int fd);

// Waits until one of `fds` (negative entries are skipped) can be read or has hung up; returns
// the index of the first such descriptor, or -1 once `deadline` has passed (even when one is
// ready then). Throws WaitAbandoned for a kept signal while waits may be abandoned
// (tools/client/WaitAbandon.h), as every wait here does.
int wait_readable(const int* fds, int count, HostClock::time_point deadline);

// Waits until `fd` can be written; 0, or -1 once `deadline` has passed. Abandoned as above.
int wait_writable(int fd, HostClock::time_point deadline);

// What can be read now: the bytes (empty when nothing is waiting), or no value at the end of
// the stream (end of file, or EIO from a tty whose other side is gone).
std::optional<std::string> read_now(int fd);

// Writes all of `bytes`; false when the deadline passes first. Errors other than EAGAIN and
// EINTR leave errno set and return false too, with `*failed` set.
bool write_all(int fd, std::string_view bytes, HostClock::time_point deadline, bool* failed);

// A write into a pipe or socket whose reader has gone raises SIGPIPE, which would end the
// caller's whole program; this keeps it blocked on this thread while it lives and drops it
// afterwards, so the write fails with EPIPE instead.
class SigpipeBlocked {
public:
    SigpipeBlocked();
    ~SigpipeBlocked();
    SigpipeBlocked(const SigpipeBlocked&) = delete;
    SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

private:
    sigset_t pipe_;
    sigset_t previous_;
};

}  // namespace kestrevane

#endif
