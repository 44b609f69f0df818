/*
 * Carries a board's byte stream over a non-blocking TCP socket. The constructor splits the URL,
 * looks the host up and tries the addresses in turn until one connects; from then on the object
 * owns that descriptor until its destructor closes it. Sending and receiving wait on the
 * descriptor up to the caller's deadline, and tell a time-out (an ordinary return value) from a
 * connection that has ended.
 */
#include "tools/client/TcpPort.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "tools/client/ClientError.h"
#include "tools/client/FdIo.h"

namespace kestrevane {
namespace {

constexpr std::size_t kDiscardLimit = 64 * 1024;  // bytes dropped before a command at most

struct HostAndPort {
    std::string host, port;
};

// "socket://HOST:PORT", HOST a name, an IPv4 address or an IPv6 one in brackets.
HostAndPort split_url(const std::string& url) {
    // The URL must already begin with kScheme, which TcpPort::names tests: the prefix is cut by
    // length alone.
    const std::string rest = url.substr(std::strlen(TcpPort::kScheme));
    // The last colon, since an IPv6 host has its own: "[::1]:4000" splits into "[::1]" and "4000",
    // and the brackets then come off for the lookup.
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == rest.size() ||
        rest.find_first_not_of("0123456789", colon + 1) != std::string::npos) {
        throw ClientError("cannot open " + url + ": not socket://HOST:PORT");
    }
    std::string host = rest.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return {host, rest.substr(colon + 1)};
}

// A non-blocking connect, finished within the deadline: 0, or the errno that ended it.
int connect_within(int fd, const sockaddr* address, socklen_t length, HostClock::time_point deadline) {
    if (connect(fd, address, length) == 0) return 0;
    if (errno != EINPROGRESS) return errno;
    if (wait_writable(fd, deadline) < 0) return ETIMEDOUT;
    int error = 0;
    socklen_t size = sizeof error;
    // Writable means only that the attempt is over; SO_ERROR tells how, with 0 for connected.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
}

}  // namespace

TcpPort::TcpPort(const std::string& url, HostClock::time_point deadline) : url_(url) {
    const HostAndPort where = split_url(url);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup = getaddrinfo(where.host.c_str(), where.port.c_str(), &hints, &found);
    if (lookup != 0) throw ClientError("cannot open " + url + ": " + gai_strerror(lookup));
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, freeaddrinfo);
    int error = 0;
    // The deadline is one instant shared by all addresses, so a slow one leaves less time to the
    // next. If none connects, the last error is the one reported.
    for (addrinfo* address = found; address != nullptr; address = address->ai_next) {
        fd_ = socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
        if (fd_ < 0) {
            error = errno;
            continue;
        }
        error = connect_within(fd_, address->ai_addr, address->ai_addrlen, deadline);
        if (error == 0) return;
        // A constructor that throws runs no destructor, so a failed socket has to be closed here.
        close(fd_);
        fd_ = -1;
    }
    throw ClientError("cannot open " + url + ": " + (error == ETIMEDOUT ? "no connection in time" : std::strerror(error)));
}

TcpPort::~TcpPort() { close(fd_); }

bool TcpPort::send(std::string_view bytes, HostClock::time_point deadline) {
    SigpipeBlocked blocked;
    bool failed = false;
    if (write_all(fd_, bytes, deadline, &failed)) return true;
    // Both errors mean the far end has gone, which callers get as BoardStopped; other write errors
    // become a plain ClientError.
    if (failed && (errno == EPIPE || errno == ECONNRESET)) throw_ended(std::string());
    if (failed) throw ClientError("cannot write to " + url_ + ": " + std::strerror(errno));
    return false;
}

std::optional<std::string> TcpPort::receive(HostClock::time_point deadline) {
    for (;;) {
        if (wait_readable(&fd_, 1, deadline) < 0) return std::string();
        std::optional<std::string> bytes = read_now(fd_);
        // No value means the connection ended. An empty read after a wake-up must not be returned,
        // as callers take an empty string for a passed deadline, so the wait starts again.
        if (!bytes || !bytes->empty()) return bytes;
    }
}

void TcpPort::discard_pending() {
    // Bounded: a far end that never stops sending meets the framing's own limits later.
    for (std::size_t dropped = 0; dropped < kDiscardLimit;) {
        std::optional<std::string> bytes = read_now(fd_);
        // Nothing more to read, or the connection ended; the latter is left for a later send or
        // receive to report.
        if (!bytes || bytes->empty()) break;
        dropped += bytes->size();
    }
}

void TcpPort::throw_ended(const std::string& sent) {
    if (!sent.empty()) throw BoardStopped("board stopped: " + sent + " (" + url_ + " closed the connection)", sent);
    throw BoardStopped(url_ + " closed the connection (the board, or the server in front of it, went away?)", sent);
}

}  // namespace kestrevane
