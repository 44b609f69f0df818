#include "tools/emu/GdbServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tools/emu/GdbCommands.h"
#include "tools/emu/gdb_packet.h"

namespace emu {
namespace {

// How long the CPU waits for an exit to reach the debugger before the board ends.
constexpr auto kExitReportWait = std::chrono::seconds(2);
// What a second debugger is told before its connection closes: gdb shows an "E." reply's text.
const std::string kBusy = "+" + gdb::frame("E.kestrevane-emu: another debugger is connected; only one at a time");
// A refused connection is read for this long (or until it closes), so that closing it does
// not reset it before the debugger has read why; at most this many at once.
constexpr auto kRefusedLinger = std::chrono::seconds(2);
constexpr std::size_t kMostRefused = 8;

using Clock = std::chrono::steady_clock;

// Milliseconds for poll() until `when`, at least 0.
int milliseconds_until(Clock::time_point when) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left) + 1;
}

bool send_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace

struct GdbServer::Impl {
    DebugTarget& target;
    const std::chrono::milliseconds first_packet_wait;
    int listener = -1;
    int quit = -1;     // eventfd: the server is going away
    int stopped = -1;  // eventfd: the CPU has stopped (the reasons wait in `stops`)
    uint16_t bound_port = 0;
    std::thread thread;

    std::mutex mutex;
    std::condition_variable exit_sent;
    std::deque<StopReason> stops;
    bool connected = false;
    bool exit_reported = false;

    // The server's thread only.
    int client = -1;
    struct Refused {
        int fd;
        Clock::time_point closes_at;
    };
    std::vector<Refused> refused;

    Impl(DebugTarget& t, uint16_t port, std::chrono::milliseconds wait) : target(t), first_packet_wait(wait) {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listener < 0) throw std::system_error(errno, std::generic_category(), "gdb server: socket");
        const int yes = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from another machine
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 4) != 0) {
            const int error = errno;
            close(listener);
            throw std::system_error(error, std::generic_category(),
                                    "gdb server: cannot listen on 127.0.0.1:" + std::to_string(port));
        }
        socklen_t size = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        bound_port = ntohs(address.sin_port);
        quit = eventfd(0, EFD_CLOEXEC);
        stopped = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (quit < 0 || stopped < 0) {
            const int error = errno;
            for (int fd : {listener, quit, stopped}) {
                if (fd >= 0) close(fd);
            }
            throw std::system_error(error, std::generic_category(), "gdb server: eventfd");
        }
        target.on_stop([this](StopReason reason) { cpu_stopped(reason); });
        thread = std::thread([this] { serve(); });
    }

    ~Impl() {
        const uint64_t one = 1;
        (void)!write(quit, &one, sizeof one);
        thread.join();
        for (int fd : {listener, quit, stopped}) close(fd);
    }

    // On the CPU's thread.
    void cpu_stopped(StopReason reason) {
        std::unique_lock<std::mutex> lock(mutex);
        stops.push_back(reason);
        const uint64_t one = 1;
        (void)!write(stopped, &one, sizeof one);
        if (reason.kind == StopReason::kExited && connected) {
            exit_sent.wait_for(lock, kExitReportWait, [&] { return exit_reported || !connected; });
        }
    }

    // A connection; -1 when none is waiting (or it went before it was taken).
    int take_connection() {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)) {
            // Out of descriptors: the connection stays queued; try again a little later.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return fd;
    }

    void serve() {
        for (;;) {
            pollfd fds[] = {{listener, POLLIN, 0}, {quit, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) continue;
            client = take_connection();
            if (client < 0) continue;
            const int yes = 1;
            setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            const bool quitting = !session();
            end_session();
            if (quitting) return;
        }
    }

    void end_session() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            connected = false;
        }
        exit_sent.notify_all();
        target.detach();
        // No stop of this session comes after the detach: none reaches the next one.
        {
            std::lock_guard<std::mutex> lock(mutex);
            stops.clear();
        }
        uint64_t count = 0;
        (void)!read(stopped, &count, sizeof count);
        close(client);
        client = -1;
        for (const Refused& other : refused) close(other.fd);
        refused.clear();
    }

    // A connection while one debugger is served: told so, and closed soon.
    void refuse_another() {
        const int fd = take_connection();
        if (fd < 0) return;
        // A few bytes into an empty socket buffer: the send does not wait.
        (void)send(fd, kBusy.data(), kBusy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (refused.size() == kMostRefused) {
            close(fd);
            return;
        }
        refused.push_back({fd, Clock::now() + kRefusedLinger});
    }

    // What the refused connections sent is dropped; they close when they are done or due.
    void drain_refused(const pollfd* fds) {
        for (std::size_t i = refused.size(); i-- > 0;) {
            char dropped[512];
            const bool readable = fds[i].revents != 0;
            if ((readable && recv(refused[i].fd, dropped, sizeof dropped, MSG_DONTWAIT) <= 0) ||
                Clock::now() >= refused[i].closes_at) {
                close(refused[i].fd);
                refused.erase(refused.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }

    // One debugger's connection; false when the server is going away.
    bool session() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            connected = true;
            exit_reported = false;
        }
        GdbCommands commands(target);
        target.attach();
        target.interrupt(kSignalTrap);
        commands.attached();
        gdb::PacketReader reader;
        // A connection that has not sent a whole packet by then is no debugger (or a stuck
        // one): it would keep every other debugger out.
        const auto first_packet_by = Clock::now() + first_packet_wait;
        bool heard = false;
        std::vector<pollfd> fds;
        for (;;) {
            if (!heard && Clock::now() >= first_packet_by) return true;
            // The debugger's packets wait until the CPU has stopped for it.
            const short client_events = commands.attaching() ? 0 : POLLIN;
            fds = {{client, client_events, 0}, {quit, POLLIN, 0}, {stopped, POLLIN, 0}, {listener, POLLIN, 0}};
            int timeout = heard ? -1 : milliseconds_until(first_packet_by);
            for (const Refused& other : refused) {
                fds.push_back({other.fd, POLLIN, 0});
                const int until = milliseconds_until(other.closes_at);
                timeout = timeout < 0 ? until : std::min(timeout, until);
            }
            if (poll(fds.data(), fds.size(), timeout) < 0) {
                if (errno == EINTR) continue;
                return true;
            }
            if (fds[1].revents) return false;
            drain_refused(&fds[4]);
            if (fds[3].revents) refuse_another();
            if (fds[2].revents) {
                uint64_t count = 0;
                (void)!read(stopped, &count, sizeof count);
                if (!report_stops(commands)) return true;
            }
            if (fds[0].revents) {
                char chunk[4096];
                const ssize_t got = recv(client, chunk, sizeof chunk, 0);
                if (got <= 0) return true;
                reader.feed(chunk, static_cast<std::size_t>(got));
                while (auto item = reader.next()) {
                    heard = heard || item->kind == gdb::PacketReader::Item::kPacket;
                    const GdbCommands::Outcome outcome = commands.take(*item);
                    if (!send_all(client, outcome.reply) || !outcome.goes_on) return true;
                }
            }
        }
    }

    // The CPU's stops: the first one while gdb waits for it becomes the stop reply.
    bool report_stops(GdbCommands& commands) {
        std::deque<StopReason> taken;
        {
            std::lock_guard<std::mutex> lock(mutex);
            taken.swap(stops);
        }
        for (const StopReason& reason : taken) {
            const bool sent = send_all(client, commands.stopped(reason));
            if (reason.kind == StopReason::kExited) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    exit_reported = true;
                }
                exit_sent.notify_all();
            }
            if (!sent) return false;
        }
        return true;
    }
};

GdbServer::GdbServer(DebugTarget& target, uint16_t port, std::chrono::milliseconds first_packet_wait)
    : impl_(std::make_unique<Impl>(target, port, first_packet_wait)) {}

GdbServer::~GdbServer() = default;

uint16_t GdbServer::port() const {
    return impl_->bound_port;
}

}  // namespace emu
