#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "sim/Board.h"
#include "sim/ChangeCount.h"

namespace sim {

namespace {

// A request longer than this without its line end closes the connection.
constexpr std::size_t kRequestLimit = 4096;
// Answers a client has not read beyond this drop it: one that sends and never reads must not
// hold the others up, nor grow the engine without bound.
constexpr std::size_t kUnreadLimit = 256 * 1024;
// After a failed accept (out of descriptors, say) the listener rests this long; the waiting
// connection would otherwise make every poll return at once.
constexpr int kAcceptRestMs = 100;
// The longest a `changed COUNT` request waits for the board to change.
constexpr auto kChangeWaitLimit = std::chrono::seconds(10);

using Clock = std::chrono::steady_clock;

std::system_error os_error(const std::string& what) { return std::system_error(errno, std::generic_category(), what); }

struct Client {
    std::string requests;  // bytes of an unfinished request
    std::string answers;   // answers the socket has not taken yet
    // A `changed COUNT` request waiting for the count to move on from COUNT, until the
    // time given at the latest; the client's later requests wait behind it.
    std::optional<uint64_t> waits_since;
    Clock::time_point waits_until{};
};

// COUNT of a `changed COUNT` request; no value for any other request.
std::optional<uint64_t> change_wait(const std::string& request) {
    static const std::string kVerb = "changed ";
    if (request.compare(0, kVerb.size(), kVerb) != 0) return std::nullopt;
    const std::string digits = request.substr(kVerb.size());
    if (digits.empty() || digits.size() > 20 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
    if (errno == ERANGE) return std::nullopt;
    return value;
}

// As much of `answers` as the socket takes now; false when the client has gone.
bool send_some(int fd, std::string& answers) {
    while (!answers.empty()) {
        ssize_t n = ::send(fd, answers.data(), answers.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n <= 0) return false;
        answers.erase(0, static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

struct ProbeServer::Impl {
    Board& board;
    std::string path;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::thread thread;

    Impl(Board& served, const std::string& socket_path) : board(served), path(socket_path) {}
    ~Impl() {
        for (int fd : {listener, wake[0], wake[1]}) {
            if (fd >= 0) ::close(fd);
        }
    }

    void open() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.empty() || path.size() >= sizeof address.sun_path) {
            throw std::system_error(std::make_error_code(std::errc::filename_too_long), "probe socket " + path);
        }
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        // A socket left by an earlier run is replaced; any other file is not touched.
        struct stat existing {};
        if (::lstat(path.c_str(), &existing) == 0 && S_ISSOCK(existing.st_mode)) ::unlink(path.c_str());
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0) throw os_error("probe socket");
        // Only the user may connect: the probe drives pins and reads all console traffic. The
        // mode comes from the umask at bind, so there is no moment with a wider one.
        mode_t previous = ::umask(0177);
        int bound = ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::umask(previous);
        if (bound != 0) throw os_error("probe socket " + path);
        if (::listen(listener, 8) != 0) throw os_error("probe socket listen");
        if (::pipe2(wake, O_CLOEXEC) != 0) throw os_error("probe wake pipe");
    }

    // Answers a waiting `changed` once the count has moved on or its time is up; true when
    // it has been answered (or none waits).
    bool settle_change_wait(Client& client) {
        if (!client.waits_since) return true;
        // Armed before the count is read: a change after this wakes the server.
        const uint64_t count = board.changes().arm();
        if (count == *client.waits_since && Clock::now() < client.waits_until) return false;
        client.answers += std::to_string(count) + "\n";
        client.waits_since.reset();
        return true;
    }

    // Answers every complete request up to one that waits; false when the client must be dropped.
    bool answer_requests(int fd, Client& client) {
        std::size_t end;
        while (settle_change_wait(client) && (end = client.requests.find('\n')) != std::string::npos) {
            std::string request = client.requests.substr(0, end);
            client.requests.erase(0, end + 1);
            if (!request.empty() && request.back() == '\r') request.pop_back();
            if (std::optional<uint64_t> since = change_wait(request)) {
                client.waits_since = since;
                client.waits_until = Clock::now() + kChangeWaitLimit;
                continue;
            }
            client.answers += board.probe(request) + "\n";
            if (client.answers.size() > kUnreadLimit) return false;
        }
        return client.requests.size() <= kRequestLimit && send_some(fd, client.answers);
    }

    // One poll's events of a client; false when it must be dropped.
    bool serve_client(int fd, short events, Client& client) {
        if ((events & POLLOUT) && !send_some(fd, client.answers)) return false;
        if (!(events & (POLLIN | POLLHUP | POLLERR))) return true;
        char buffer[1024];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
        if (n == 0) return false;
        client.requests.append(buffer, static_cast<std::size_t>(n));
        return answer_requests(fd, client);
    }

    // The soonest moment the server must act without any descriptor ready: the end of the
    // listener's rest, of a change wait, or a change the board makes with time alone.
    static int poll_timeout(Clock::time_point now, bool accepting, Clock::time_point accept_again,
                            const std::map<int, Client>& clients, std::optional<uint64_t> change_due_in_us) {
        std::optional<Clock::time_point> soonest;
        if (!accepting) soonest = accept_again;
        if (change_due_in_us) {
            const Clock::time_point due = now + std::chrono::microseconds(*change_due_in_us);
            if (!soonest || due < *soonest) soonest = due;
        }
        for (const auto& entry : clients) {
            if (entry.second.waits_since && (!soonest || entry.second.waits_until < *soonest)) {
                soonest = entry.second.waits_until;
            }
        }
        if (!soonest) return -1;
        return static_cast<int>(std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(*soonest - now).count()));
    }

    void serve() {
        std::map<int, Client> clients;
        Clock::time_point accept_again{};
        ChangeCount& changes = board.changes();
        for (;;) {
            const auto now = Clock::now();
            const bool accepting = now >= accept_again;
            bool waiting = false;
            for (const auto& entry : clients) waiting = waiting || entry.second.waits_since.has_value();
            const std::optional<uint64_t> change_due_in_us = waiting ? board.catch_up() : std::nullopt;
            std::vector<pollfd> watched{{wake[0], POLLIN, 0},
                                        {accepting ? listener : -1, POLLIN, 0},
                                        {waiting ? changes.descriptor() : -1, POLLIN, 0}};
            for (auto& [fd, client] : clients) {
                watched.push_back({fd, static_cast<short>(POLLIN | (client.answers.empty() ? 0 : POLLOUT)), 0});
            }
            if (::poll(watched.data(), watched.size(), poll_timeout(now, accepting, accept_again, clients, change_due_in_us)) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (watched[0].revents) break;
            // What came due while polling moves the count before the waits are settled.
            if (change_due_in_us) board.catch_up();
            if (watched[2].revents & POLLIN) changes.clear();
            if (watched[1].revents & POLLIN) {
                int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd >= 0) {
                    clients[fd];
                } else if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) {
                    accept_again = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAcceptRestMs);
                }
            }
            for (std::size_t i = 3; i < watched.size(); ++i) {
                const int fd = watched[i].fd;
                Client& client = clients[fd];
                // A waiting `changed` is settled on any wake: a change, its time up, or input.
                const bool settled = client.waits_since && settle_change_wait(client);
                if (!watched[i].revents && !settled) continue;
                const bool kept = watched[i].revents ? serve_client(fd, watched[i].revents, client)
                                                     : answer_requests(fd, client);
                if (!kept) {
                    ::close(fd);
                    clients.erase(fd);
                }
            }
        }
        for (auto& client : clients) ::close(client.first);
    }
};

ProbeServer::ProbeServer(Board& board, const std::string& path) : impl_(std::make_unique<Impl>(board, path)) {
    impl_->open();
    impl_->thread = std::thread([this] { impl_->serve(); });
}

ProbeServer::~ProbeServer() {
    char stop = 0;
    while (::write(impl_->wake[1], &stop, 1) < 0 && errno == EINTR) {
    }
    impl_->thread.join();
    ::unlink(impl_->path.c_str());
}

}  // namespace sim
