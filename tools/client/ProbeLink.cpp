/*
 * Exchanges text lines over a Unix stream socket. A request is a send followed by an answer, and
 * answers are cut from a buffer that outlives each call, so they are matched to requests by order
 * alone: callers that send several lines must read the answers in that same order.
 */
#include "tools/client/ProbeLink.h"

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "tools/client/FdIo.h"

namespace kestrevane {

ProbeLink::~ProbeLink() {
    if (fd_ >= 0) close(fd_);
}

bool ProbeLink::connect(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating NUL, which the copy below includes.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return false;
    }
    make_nonblocking(fd);
    // The old socket is dropped only once the new one has connected, so a failed attempt leaves an
    // existing link as it was.
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
    closed_ = false;
    received_.clear();
    return true;
}

std::optional<std::string> ProbeLink::request(const std::string& line, HostClock::time_point deadline) {
    if (!send(line + "\n", deadline)) return std::nullopt;
    return answer(deadline);
}

bool ProbeLink::send(std::string_view bytes, HostClock::time_point deadline) {
    if (closed_ || fd_ < 0) return false;
    SigpipeBlocked blocked;
    bool failed = false;
    if (write_all(fd_, bytes, deadline, &failed)) return true;
    // Only a write error marks the link closed; after a timeout it stays open, though part of the
    // bytes may already be sent.
    closed_ = failed;
    return false;
}

std::optional<std::string> ProbeLink::answer(HostClock::time_point deadline) {
    for (;;) {
        std::size_t end = received_.find('\n');
        if (end != std::string::npos) {
            std::string line = received_.substr(0, end);
            received_.erase(0, end + 1);
            return line;
        }
        // Complete lines already buffered are still handed out after a close, since this check
        // comes second. On a timeout a partial line stays buffered for the next call.
        if (closed_ || fd_ < 0 || wait_readable(&fd_, 1, deadline) < 0) return std::nullopt;
        std::optional<std::string> bytes = read_now(fd_);
        if (!bytes) {
            closed_ = true;
            return std::nullopt;
        }
        received_ += *bytes;
    }
}

}  // namespace kestrevane
