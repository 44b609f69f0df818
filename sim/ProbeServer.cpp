#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "sim/Board.h"

namespace sim {

namespace {

// A request longer than this without its line end closes the connection.
constexpr std::size_t kRequestLimit = 4096;

std::system_error os_error(const std::string& what) { return std::system_error(errno, std::generic_category(), what); }

void send_all(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the client went away; its socket is closed on the next read
        sent += static_cast<std::size_t>(n);
    }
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

    // Answers every complete line in `pending`; false when the client must be dropped.
    bool answer_lines(int fd, std::string& pending) {
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string request = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!request.empty() && request.back() == '\r') request.pop_back();
            send_all(fd, board.probe(request) + "\n");
        }
        return pending.size() <= kRequestLimit;
    }

    void serve() {
        std::map<int, std::string> clients;  // fd -> bytes of an unfinished request
        for (;;) {
            std::vector<pollfd> watched{{wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
            for (auto& client : clients) watched.push_back({client.first, POLLIN, 0});
            if (::poll(watched.data(), watched.size(), -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (watched[0].revents) break;
            if (watched[1].revents & POLLIN) {
                int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) clients[client];
            }
            for (std::size_t i = 2; i < watched.size(); ++i) {
                if (!watched[i].revents) continue;
                int fd = watched[i].fd;
                char buffer[1024];
                ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n < 0 && errno == EINTR) continue;
                std::string& pending = clients[fd];
                if (n > 0) pending.append(buffer, static_cast<std::size_t>(n));
                if (n <= 0 || !answer_lines(fd, pending)) {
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
