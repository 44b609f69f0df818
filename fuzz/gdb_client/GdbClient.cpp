/*
 * Holds one debugger connection over loopback TCP. Writes go out under the hang guard, while
 * received bytes gather in one buffer from which packets are cut in order, so bytes behind a
 * packet stay for the next call.
 */
#include "fuzz/gdb_client/GdbClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/client/FdIo.h"
#include "tools/emu/gdb_packet.h"

namespace kestrevane::fuzzing {

GdbClient::GdbClient(uint16_t port, std::chrono::milliseconds hang_guard) : hang_guard_(hang_guard) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Saved first, because close() may overwrite errno.
        const std::string why = std::strerror(errno);
        if (fd_ >= 0) close(fd_);
        throw NoAnswer("cannot connect to the gdb port: " + why);
    }
    const int yes = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);  // each packet at once, as gdb sends
    make_nonblocking(fd_);
}

GdbClient::~GdbClient() {
    close(fd_);
}

void GdbClient::send_bytes(const std::string& bytes) {
    // Writing to a connection the peer has reset raises SIGPIPE, whose default action ends the
    // process.
    const SigpipeBlocked quiet;
    bool failed = false;
    (void)write_all(fd_, bytes, HostClock::now() + hang_guard_, &failed);
}

void GdbClient::send_packet(const std::string& payload) {
    send_bytes(emu::gdb::frame(payload));
}

std::string GdbClient::packet() {
    for (;;) {
        const std::size_t start = pending_.find('$');
        const std::size_t hash = start == std::string::npos ? start : pending_.find('#', start);
        // Two checksum digits must follow the '#': in "+$OK#9a" it is at 4, so 7 bytes are needed.
        if (hash != std::string::npos && pending_.size() >= hash + 3) {
            std::string payload = pending_.substr(start + 1, hash - start - 1);
            pending_.erase(0, hash + 3);
            return payload;
        }
        if (!receive()) throw NoAnswer("the server closed the connection mid-session");
    }
}

// Returns the oldest unread packet, so a reply still due from an earlier command has to be taken
// first.
std::string GdbClient::ask(const std::string& payload) {
    send_packet(payload);
    return packet();
}

void GdbClient::leave() {
    // Closes only the sending half: the server sees the end of input, and its remaining output can
    // still be drained.
    shutdown(fd_, SHUT_WR);
    while (receive()) pending_.clear();
    // With a zero linger time, the destructor's close() sends the reset.
    const linger reset{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

bool GdbClient::receive() {
    // Set once per call, so empty reads do not extend the wait.
    const auto deadline = HostClock::now() + hang_guard_;
    for (;;) {
        // Retries a poll a signal interrupted, until the deadline.
        if (wait_readable(&fd_, 1, deadline) != 0) throw NoAnswer("no answer within the hang guard");
        const auto got = read_now(fd_);
        if (!got) return false;
        if (got->empty()) continue;  // woken with nothing to read
        pending_ += *got;
        return true;
    }
}

}  // namespace kestrevane::fuzzing
