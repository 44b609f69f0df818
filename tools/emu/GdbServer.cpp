#include "tools/emu/GdbServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "tools/emu/gdb_packet.h"

namespace emu {
namespace {

// The description gdb needs to treat the target as an ARMv7-M core: r0-r12, sp, lr, pc and
// xPSR, numbered 0 to 16 in the order of the 'g' packet.
const std::string kTargetXml = [] {
    std::string xml =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE target SYSTEM \"gdb-target.dtd\">\n<target version=\"1.0\">\n"
        "<architecture>arm</architecture>\n<feature name=\"org.gnu.gdb.arm.m-profile\">\n";
    for (int i = 0; i <= 12; ++i) xml += "<reg name=\"r" + std::to_string(i) + "\" bitsize=\"32\"/>\n";
    xml +=
        "<reg name=\"sp\" bitsize=\"32\" type=\"data_ptr\"/>\n<reg name=\"lr\" bitsize=\"32\"/>\n"
        "<reg name=\"pc\" bitsize=\"32\" type=\"code_ptr\"/>\n<reg name=\"xpsr\" bitsize=\"32\"/>\n"
        "</feature>\n</target>\n";
    return xml;
}();

constexpr std::size_t kLargestRead = 2048;  // bytes: the hex of it fits the packet size below
constexpr const char* kSupported = "PacketSize=1000;qXfer:features:read+";
// How long the CPU waits for an exit to reach the debugger before the board ends.
constexpr auto kExitReportWait = std::chrono::seconds(2);

std::string stop_reply(StopReason reason) {
    char text[8];
    std::snprintf(text, sizeof text, "%c%02x", reason.kind == StopReason::kExited ? 'W' : 'S', reason.code & 0xFF);
    return text;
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

// "ADDR,LENGTH" of the memory and breakpoint packets.
bool address_and_length(const std::string& text, uint32_t& address, uint32_t& length) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    const auto a = gdb::parse_number(text.substr(0, comma));
    const auto l = gdb::parse_number(text.substr(comma + 1));
    if (!a || !l) return false;
    address = *a;
    length = *l;
    return true;
}

}  // namespace

struct GdbServer::Impl {
    DebugTarget& target;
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

    // The session's state, on the server's thread only.
    int client = -1;
    bool running = false;
    bool attaching = false;  // the stop that the connection asked for has not come yet
    StopReason last_stop{StopReason::kSignal, kSignalTrap};

    Impl(DebugTarget& t, uint16_t port) : target(t) {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0) throw std::system_error(errno, std::generic_category(), "gdb server: socket");
        const int yes = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from another machine
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 1) != 0) {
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

    void serve() {
        for (;;) {
            pollfd fds[] = {{listener, POLLIN, 0}, {quit, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) continue;
            client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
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
            stops.clear();
        }
        exit_sent.notify_all();
        target.detach();
        close(client);
        client = -1;
    }

    // One debugger's connection; false when the server is going away.
    bool session() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            connected = true;
            exit_reported = false;
        }
        target.attach();
        target.interrupt(kSignalTrap);
        running = true;
        attaching = true;
        gdb::PacketReader reader;
        for (;;) {
            // The debugger's packets wait until the CPU has stopped for it.
            const short client_events = attaching ? 0 : POLLIN;
            pollfd fds[] = {{client, client_events, 0}, {quit, POLLIN, 0}, {stopped, POLLIN, 0}};
            if (poll(fds, 3, -1) < 0) {
                if (errno == EINTR) continue;
                return true;
            }
            if (fds[1].revents) return false;
            if (fds[2].revents) {
                uint64_t count = 0;
                (void)!read(stopped, &count, sizeof count);
                if (!report_stops()) return true;
            }
            if (fds[0].revents) {
                char chunk[4096];
                const ssize_t got = recv(client, chunk, sizeof chunk, 0);
                if (got <= 0) return true;
                reader.feed(chunk, static_cast<std::size_t>(got));
                while (auto item = reader.next()) {
                    if (!take(*item)) return true;
                }
            }
        }
    }

    // The CPU's stops: the first one while gdb waits for it becomes the stop reply.
    bool report_stops() {
        std::deque<StopReason> taken;
        {
            std::lock_guard<std::mutex> lock(mutex);
            taken.swap(stops);
        }
        for (const StopReason& reason : taken) {
            last_stop = reason;
            const bool sent = !running || attaching || send_all(client, gdb::frame(stop_reply(reason)));
            running = false;
            attaching = false;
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

    // One item from the debugger; false when the session ends.
    bool take(const gdb::PacketReader::Item& item) {
        switch (item.kind) {
        case gdb::PacketReader::Item::kInterrupt:
            if (running) target.interrupt(kSignalInterrupt);
            return true;
        case gdb::PacketReader::Item::kBadPacket: return send_all(client, "-");
        case gdb::PacketReader::Item::kPacket: break;
        }
        if (!send_all(client, "+")) return false;
        const std::string& packet = item.payload;
        if (packet.empty()) return send_all(client, gdb::frame(""));
        if (packet == "D" || packet.rfind("D;", 0) == 0) {
            send_all(client, gdb::frame("OK"));
            return false;  // the session's end detaches
        }
        if (packet == "k" || packet.rfind("vKill", 0) == 0) {
            target.end();
            return false;
        }
        if ((packet[0] == 'c' || packet[0] == 's') && !running) {
            if (packet.size() > 1) {
                const auto at = gdb::parse_number(packet.substr(1));
                if (!at) return send_all(client, gdb::frame("E01"));
                target.write_register(15, *at);
            }
            running = true;
            target.resume(packet[0] == 's');
            return true;  // the stop reply comes when the CPU stops
        }
        return send_all(client, gdb::frame(answer(packet)));
    }

    std::string answer(const std::string& packet) {
        if (packet == "?") return stop_reply(last_stop);
        if (packet.rfind("qSupported", 0) == 0) return kSupported;
        if (packet.rfind("qXfer:features:read:target.xml:", 0) == 0) {
            return features(packet.substr(std::string("qXfer:features:read:target.xml:").size()));
        }
        if (packet.rfind("qXfer:", 0) == 0) return "E00";
        if (packet == "qAttached") return "1";
        if (packet == "qC") return "QC1";
        if (packet == "qfThreadInfo") return "m1";
        if (packet == "qsThreadInfo") return "l";
        if (packet[0] == 'H' || packet[0] == 'T') return "OK";  // the one thread
        // Everything below needs a stopped CPU.
        const bool holds_cpu = !running && target.stopped();
        switch (packet[0]) {
        case 'g': return holds_cpu ? all_registers() : "E01";
        case 'G': return holds_cpu ? write_all_registers(packet.substr(1)) : "E01";
        case 'p': return holds_cpu ? one_register(packet.substr(1)) : "E01";
        case 'P': return holds_cpu ? write_one_register(packet.substr(1)) : "E01";
        case 'm': return holds_cpu ? read_memory(packet.substr(1)) : "E01";
        case 'M': return holds_cpu ? write_memory(packet.substr(1)) : "E01";
        case 'Z':
        case 'z': return holds_cpu ? breakpoint(packet) : "E01";
        default: return "";  // not supported: gdb falls back on what is
        }
    }

    static std::string features(const std::string& range) {
        uint32_t offset = 0;
        uint32_t length = 0;
        if (!address_and_length(range, offset, length)) return "E01";
        if (offset >= kTargetXml.size()) return "l";
        const std::string part = kTargetXml.substr(offset, length);
        return (offset + part.size() < kTargetXml.size() ? "m" : "l") + gdb::escape_binary(part);
    }

    std::string all_registers() {
        std::string text;
        for (int n = 0; n < kDebugRegisters; ++n) text += gdb::register_hex(target.read_register(n));
        return text;
    }

    std::string write_all_registers(const std::string& hex) {
        if (hex.size() != 8u * kDebugRegisters) return "E01";
        for (int n = 0; n < kDebugRegisters; ++n) {
            const auto value = gdb::register_from_hex(hex.substr(8u * n, 8));
            if (!value) return "E01";
            target.write_register(n, *value);
        }
        return "OK";
    }

    std::string one_register(const std::string& number) {
        const auto n = gdb::parse_number(number);
        if (!n || *n >= static_cast<uint32_t>(kDebugRegisters)) return "E01";
        return gdb::register_hex(target.read_register(static_cast<int>(*n)));
    }

    std::string write_one_register(const std::string& assignment) {
        const std::size_t equals = assignment.find('=');
        if (equals == std::string::npos) return "E01";
        const auto n = gdb::parse_number(assignment.substr(0, equals));
        const auto value = gdb::register_from_hex(assignment.substr(equals + 1));
        if (!n || !value || *n >= static_cast<uint32_t>(kDebugRegisters)) return "E01";
        target.write_register(static_cast<int>(*n), *value);
        return "OK";
    }

    std::string read_memory(const std::string& range) {
        uint32_t address = 0;
        uint32_t length = 0;
        if (!address_and_length(range, address, length)) return "E01";
        std::vector<uint8_t> bytes(std::min<std::size_t>(length, kLargestRead));
        if (!target.read_memory(address, bytes)) return "E14";  // EFAULT: nothing answers there
        return gdb::to_hex(bytes);
    }

    std::string write_memory(const std::string& packet) {
        const std::size_t colon = packet.find(':');
        uint32_t address = 0;
        uint32_t length = 0;
        if (colon == std::string::npos || !address_and_length(packet.substr(0, colon), address, length)) return "E01";
        const auto bytes = gdb::from_hex(packet.substr(colon + 1));
        if (!bytes || bytes->size() != length) return "E01";
        return target.write_memory(address, *bytes) ? "OK" : "E14";
    }

    std::string breakpoint(const std::string& packet) {
        if (packet.size() < 3 || packet[1] != '0' || packet[2] != ',') return "";  // software ones only
        const std::string rest = packet.substr(3);
        uint32_t address = 0;
        uint32_t kind = 0;
        if (!address_and_length(rest.substr(0, rest.find(';')), address, kind)) return "E01";
        const bool done = packet[0] == 'Z' ? target.set_breakpoint(address) : target.clear_breakpoint(address);
        return done ? "OK" : "E01";
    }
};

GdbServer::GdbServer(DebugTarget& target, uint16_t port) : impl_(std::make_unique<Impl>(target, port)) {}

GdbServer::~GdbServer() = default;

uint16_t GdbServer::port() const {
    return impl_->bound_port;
}

}  // namespace emu
