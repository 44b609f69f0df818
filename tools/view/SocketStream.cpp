/*
 * Gives cpp-httplib a stream over one IPv4 socket: a transfer polls until the socket is ready or
 * time runs out, then moves what it can without blocking. Reads drain the connection's buffered
 * bytes before touching the socket and share one deadline, while each write has a wait of its own.
 */
#include "tools/view/SocketStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace kestrevane::view {
namespace {

bool ready(int fd, short events, int milliseconds) {
    pollfd one{fd, events, 0};
    int result;
    do {
        // A negative timeout would make poll wait without end, so a deadline already past becomes
        // a single look.
        result = poll(&one, 1, milliseconds < 0 ? 0 : milliseconds);
    } while (result < 0 && errno == EINTR);
    // Hang-up and error count as ready, so the recv or send that follows reports them at once.
    return result == 1 && (one.revents & (events | POLLHUP | POLLERR)) != 0;
}

void address_of(const sockaddr_in& address, std::string& ip, int& port) {
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(address.sin_port);
}

}  // namespace

bool SocketStream::is_readable() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(read_by_ - Clock::now());
    return ready(fd_, POLLIN, static_cast<int>(left.count()));
}

bool SocketStream::is_writable() const {
    return ready(fd_, POLLOUT, static_cast<int>(write_wait_.count()));
}

ssize_t SocketStream::read(char* ptr, size_t size) {
    if (!connection_.read.empty()) {
        // With 100 bytes buffered and a size of 40, 40 are handed over and 60 stay for the next
        // read.
        const std::size_t taken = std::min(size, connection_.read.size());
        connection_.read.copy(ptr, taken);
        connection_.read.erase(0, taken);
        return static_cast<ssize_t>(taken);
    }
    // The clock is tested separately because a poll with no wait still succeeds when bytes are
    // there, and a slow sender could then run past the deadline.
    if (Clock::now() >= read_by_ || !is_readable()) return -1;  // the request's time is up
    ssize_t got;
    do {
        got = recv(fd_, ptr, size, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    return got;
}

ssize_t SocketStream::write(const char* ptr, size_t size) {
    if (!is_writable()) return -1;  // the peer reads no more
    ssize_t sent;
    do {
        sent = send(fd_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

// If the lookup fails, ip and port keep the caller's values.
void SocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) address_of(address, ip, port);
}

void SocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) address_of(address, ip, port);
}

}  // namespace kestrevane::view
