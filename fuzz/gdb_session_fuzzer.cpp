// Debugger sessions against the real CPU and the gdb server, over a socket: breakpoints set
// and cleared, steps, continues, Ctrl-C, reads, and an end (detach, or the connection simply
// closed) that comes while the CPU is held or while it runs over the breakpoints. The engine
// must live through every one and serve the next debugger.
//
// One board runs for the whole fuzzing run: a loop in flash the breakpoints lie on. The input
// is a list of actions, a byte each (the low three bits), some taking the next byte too.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "sim/Board.h"
#include "tests/unit/tools/emu/code_image.h"
#include "tools/emu/Emulator.h"
#include "tools/emu/GdbServer.h"
#include "tools/emu/gdb_packet.h"

namespace {

// Only against a hang, below run.sh's 10 s for an input: a loaded machine may be slow, but
// never by this much.
constexpr int kHangGuardMs = 9000;

// loop: adds r0, #1; str r0, [r1]; adds r2, #1; b loop (r1 = 0x10000000)
const std::vector<uint16_t> kLoop = {0x4902, 0x3001, 0x6008, 0x3201, 0xE7FB, 0xBF00, 0x0000, 0x1000};
constexpr uint32_t kLoopAddresses[] = {0x22, 0x24, 0x26, 0x28};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "gdb session fuzz: %s\n", what);
    std::abort();
}

struct RunningBoard {
    sim::Board board;
    std::unique_ptr<emu::Emulator> emulator;
    std::unique_ptr<emu::GdbServer> server;

    RunningBoard() {
        emulator = std::make_unique<emu::Emulator>(board);
        emu::DebugTarget& target = emulator->attach_debugger();
        if (!emulator->load(kestrevane::testing::image_with_code(kLoop)).empty()) fail("the loop does not load");
        server = std::make_unique<emu::GdbServer>(target, 0);
        std::thread([this] { emulator->run(); }).detach();  // for the whole run
    }
};

RunningBoard& running_board() {
    static RunningBoard* board = new RunningBoard;  // never ends: its CPU thread runs on
    return *board;
}

class Debugger {
public:
    explicit Debugger(uint16_t port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) fail(std::strerror(errno));
        const int yes = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);  // each packet at once, as gdb sends
    }
    ~Debugger() { close(fd_); }

    void send_bytes(const std::string& bytes) { (void)send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void send_packet(const std::string& payload) { send_bytes(emu::gdb::frame(payload)); }

    // The next packet's payload, acknowledgements skipped.
    std::string packet() {
        for (;;) {
            const std::size_t start = pending_.find('$');
            const std::size_t hash = start == std::string::npos ? start : pending_.find('#', start);
            if (hash != std::string::npos && pending_.size() >= hash + 3) {
                std::string payload = pending_.substr(start + 1, hash - start - 1);
                pending_.erase(0, hash + 3);
                return payload;
            }
            if (!receive()) fail("the server went quiet or closed mid-session");
        }
    }
    std::string ask(const std::string& payload) {
        send_packet(payload);
        return packet();
    }
    // Leaves: the server closes its end once the session is over. Then a reset rather than
    // a close, so that no connection lingers in TIME_WAIT: thousands of sessions would use up
    // the ephemeral ports.
    void leave() {
        shutdown(fd_, SHUT_WR);
        while (receive()) pending_.clear();
        const linger reset{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }

private:
    bool receive() {
        pollfd readable{fd_, POLLIN, 0};
        if (poll(&readable, 1, kHangGuardMs) != 1) fail("no answer within the hang guard");
        char chunk[4096];
        const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0) return false;
        pending_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    int fd_ = -1;
    std::string pending_;
};

std::string hex(uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    RunningBoard& board = running_board();
    Debugger gdb(board.server->port());
    if (gdb.ask("?").empty()) fail("no stop reply to '?'");
    bool running = false;
    std::set<uint32_t> on_the_loop;  // breakpoints the running CPU meets
    for (std::size_t at = 0; at < size; ++at) {
        const uint8_t action = data[at];
        const uint8_t argument = at + 1 < size ? data[at + 1] : 0;
        switch (action & 7) {
        case 0:
        case 1: {  // Z0 or z0, on the loop or elsewhere in flash
            if (running) break;
            const uint32_t address = argument & 0x80 ? 0x100u + 2u * argument : kLoopAddresses[argument & 3];
            if (gdb.ask(std::string(action & 1 ? "z0," : "Z0,") + hex(address) + ",2") != "OK") fail("breakpoint refused");
            if (address < 0x100 && action & 1) on_the_loop.erase(address);
            if (address < 0x100 && !(action & 1)) on_the_loop.insert(address);
            ++at;
            break;
        }
        case 2:  // continue; its stop reply comes later
            if (running) break;
            gdb.send_packet("c");
            running = true;
            break;
        case 3:  // a step
            if (running) break;
            if (gdb.ask("s").empty()) fail("no stop reply to a step");
            break;
        case 4:  // Ctrl-C, or the stop a breakpoint brings
            if (!running) break;
            if (!(argument & 1) || on_the_loop.empty()) gdb.send_bytes("\x03");
            if (gdb.packet().empty()) fail("no stop reply");
            running = false;
            ++at;
            break;
        case 5:  // registers and memory, refused while the CPU runs
            if (gdb.ask(argument & 1 ? "g" : "m10000000,8").empty()) fail("no answer to a read");
            ++at;
            break;
        case 6:  // detach, whatever the CPU does
            gdb.send_packet("D");
            gdb.leave();
            return 0;
        case 7:  // the debugger just goes
            gdb.leave();
            return 0;
        }
    }
    gdb.leave();
    return 0;
}
