/*
 * Holds connections that have no complete request yet, so that waiting for slow or idle clients
 * takes one thread. run() polls them, passes a connection to arrived_ once its headers are in, and
 * gets it back through take_back() for the next request. Whoever holds the Connection owns its
 * descriptor. waiting_ belongs to the thread in run(), while returned_ and stopping_ are shared
 * under mutex_, with an eventfd to interrupt the poll.
 */
#include "tools/view/HttpDoor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <thread>

namespace kestrevane::view {
namespace {

const char kTooLong[] =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

int milliseconds_until(HttpDoor::Clock::time_point when) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - HttpDoor::Clock::now()).count();
    // The cast drops fractions, so one is added: with 0.4 ms left the result is 1, where 0 would
    // make poll return at once, again and again, until the deadline.
    return left < 0 ? 0 : static_cast<int>(left) + 1;
}

}  // namespace

bool headers_complete(const std::string& bytes) {
    return bytes.find("\r\n\r\n") != std::string::npos;
}

HttpDoor::HttpDoor(int listener, std::function<void(Connection)> arrived)
    : listener_(listener), arrived_(std::move(arrived)) {
    // Non-blocking, so neither wake() nor the read in run() can stall on it.
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) throw std::runtime_error("cannot make the page server's event descriptor");
}

HttpDoor::~HttpDoor() {
    close(wake_);
}

void HttpDoor::wake() {
    // An eventfd adds up what is written, so several wakes before the next round are cleared by a
    // single read.
    const uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
}

void HttpDoor::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake();
}

void HttpDoor::take_back(Connection connection) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stopping_) {
            returned_.push_back(std::move(connection));
            // Moving a Connection copies its integer descriptor, so it is cleared here to keep the
            // close below from ending a connection that was queued.
            connection.fd = -1;
        }
    }
    if (connection.fd >= 0) close(connection.fd);
    wake();
}

void HttpDoor::run() {
    std::vector<pollfd> fds;
    for (;;) {
        // Slot 0 is the wake descriptor, slot 1 the listener, and waiting_[i] sits at 2 + i. With
        // the waiting list full, the listener is not polled for input and new connections stay in
        // the system's queue.
        fds.assign({{wake_, POLLIN, 0}, {listener_, static_cast<short>(waiting_.size() < kMostWaiting ? POLLIN : 0), 0}});
        int timeout = -1;
        for (const Waiting& waiting : waiting_) {
            fds.push_back({waiting.connection.fd, POLLIN, 0});
            const int until = milliseconds_until(waiting.until);
            // The nearest deadline wins: 5000 and 1200 give 1200. With nothing waiting, -1 lets
            // poll sleep until a connection or a wake arrives.
            timeout = timeout < 0 ? until : std::min(timeout, until);
        }
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        // Read and expire the ones polled; those added below wait for the next round.
        const Clock::time_point now = Clock::now();
        std::vector<Waiting> still;
        for (std::size_t i = 0; i < waiting_.size(); ++i) {
            Waiting& waiting = waiting_[i];
            // True means the connection was handed on or closed, so it leaves the list. A partial
            // read does not move the deadline, so sending headers slowly does not keep a
            // connection open.
            if (fds[2 + i].revents && read_from(waiting)) continue;
            if (now >= waiting.until) {
                close(waiting.connection.fd);  // too slow, or idle too long
                continue;
            }
            still.push_back(std::move(waiting));
        }
        waiting_ = std::move(still);
        if (fds[0].revents) {
            uint64_t count = 0;
            (void)!read(wake_, &count, sizeof count);
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) break;
        }
        // Both this and accept_new() append to waiting_, so they come after the loop that matches
        // it to fds by index.
        welcome_back();
        if (fds[1].revents) accept_new();
    }
    for (const Waiting& waiting : waiting_) close(waiting.connection.fd);
    waiting_.clear();
    // After stop(), take_back() closes what it is given, so nothing joins returned_ once this has
    // emptied it.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Connection& connection : returned_) close(connection.fd);
    returned_.clear();
}

void HttpDoor::accept_new() {
    // Takes connections until accept4 fails or the list is full, so the listener must be
    // non-blocking or the last call would hang the thread.
    while (waiting_.size() < kMostWaiting) {
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: the connection stays queued; try again a little later.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return;
        }
        waiting_.push_back({{fd, {}}, Clock::now() + kHeadersWait});
    }
}

bool HttpDoor::read_from(Waiting& waiting) {
    Connection& connection = waiting.connection;
    char chunk[2048];
    const std::size_t room = kLongestHeaders - std::min(kLongestHeaders, connection.read.size());
    const ssize_t got = recv(connection.fd, chunk, std::min(room, sizeof chunk), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
    if (got <= 0) {
        close(connection.fd);  // gone, or nothing more may come
        return true;
    }
    connection.read.append(chunk, static_cast<std::size_t>(got));
    // Tested before the size, so headers that end exactly at the limit are still accepted.
    if (headers_complete(connection.read)) {
        arrived_(std::move(connection));
        return true;
    }
    if (connection.read.size() >= kLongestHeaders) {
        (void)send(connection.fd, kTooLong, sizeof kTooLong - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        close(connection.fd);
        return true;
    }
    return false;
}

void HttpDoor::welcome_back() {
    // Swapped out under the lock and handled without it, so arrived_ may itself call take_back()
    // without deadlock.
    std::vector<Connection> back;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        back.swap(returned_);
    }
    for (Connection& connection : back) {
        // These bytes have already left the socket, so poll would not report them; a request that
        // is complete here has to be passed on now.
        if (headers_complete(connection.read)) {
            arrived_(std::move(connection));  // the next request came with the last one
        } else {
            waiting_.push_back({std::move(connection), Clock::now() + kIdleWait});
        }
    }
}

}  // namespace kestrevane::view
