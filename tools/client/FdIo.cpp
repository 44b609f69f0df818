#include "tools/client/FdIo.h"

#include "tools/client/WaitAbandon.h"

#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace kestrevane {
namespace {

int milliseconds_until(HostClock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - HostClock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// One poll for `events` on `fds` until the deadline; -1 on timeout, else the first ready index.
int wait_for(const int* fds, int count, short events, HostClock::time_point deadline) {
    std::vector<pollfd> polled;
    std::vector<int> index;
    for (int i = 0; i < count; ++i) {
        if (fds[i] >= 0) {
            polled.push_back({fds[i], events, 0});
            index.push_back(i);
        }
    }
    const int abandon = abandon_descriptor();
    if (abandon >= 0) polled.push_back({abandon, POLLIN, 0});
    for (;;) {
        // A signal kept before the wait began gives it up as well as one that comes during it.
        if (abandon >= 0 && poll(&polled.back(), 1, 0) == 1) throw_abandoned();
        // poll answers at once for a descriptor that always has data: without this a device
        // that never stops sending would keep every wait going past its deadline.
        if (HostClock::now() >= deadline) return -1;
        int ready = poll(polled.data(), polled.size(), milliseconds_until(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return -1;
        for (std::size_t i = 0; i < index.size(); ++i) {
            if (polled[i].revents != 0) return index[i];
        }
    }
}

}  // namespace

void make_nonblocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

int wait_readable(const int* fds, int count, HostClock::time_point deadline) {
    return wait_for(fds, count, POLLIN, deadline);
}

int wait_writable(int fd, HostClock::time_point deadline) { return wait_for(&fd, 1, POLLOUT, deadline); }

std::optional<std::string> read_now(int fd) {
    char buffer[512];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) return std::string(buffer, static_cast<std::size_t>(got));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) return std::string();
        return std::nullopt;
    }
}

bool write_all(int fd, std::string_view bytes, HostClock::time_point deadline, bool* failed) {
    *failed = false;
    while (!bytes.empty()) {
        ssize_t put = write(fd, bytes.data(), bytes.size());
        if (put > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(put));
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno != EAGAIN) {
            *failed = true;
            return false;
        }
        if (wait_for(&fd, 1, POLLOUT, deadline) < 0) return false;
    }
    return true;
}

SigpipeBlocked::SigpipeBlocked() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
}

SigpipeBlocked::~SigpipeBlocked() {
    timespec none{0, 0};
    while (sigtimedwait(&pipe_, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace kestrevane
