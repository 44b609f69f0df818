// The gdb server's side of the remote protocol, against a stand-in CPU and a plain TCP client.

#include "tools/emu/GdbServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "tools/emu/gdb_packet.h"

namespace kestrevane::testing {
namespace {

// A CPU that stops at once when asked and keeps its registers, memory and breakpoints in maps.
class StandInCpu : public emu::DebugTarget {
public:
    // Must be called before the first stop or single step, since both call the sink without
    // testing whether one is set.
    void on_stop(std::function<void(emu::StopReason)> sink) override { sink_ = std::move(sink); }
    void attach() override { attached = true; }
    // Reports the stop on the caller's thread, before this call returns.
    void interrupt(int signal) override { stop({emu::StopReason::kSignal, signal}); }
    // A plain resume only clears the flag, and the CPU then "runs" until a test or interrupt()
    // calls stop(). A single step moves register 15 on by 2, the size of a 16-bit Thumb
    // instruction, and reports the trap before returning.
    void resume(bool single_step) override {
        std::lock_guard<std::mutex> lock(mutex);
        stopped_ = false;
        if (single_step) {
            registers[15] += 2;
            stopped_ = true;
            sink_({emu::StopReason::kSignal, emu::kSignalTrap});
        }
    }
    bool stopped() const override {
        std::lock_guard<std::mutex> lock(mutex);
        return stopped_;
    }
    uint32_t read_register(int number) override { return registers[number]; }
    void write_register(int number, uint32_t value) override { registers[number] = value; }
    // The size of `bytes` on entry is the length to read. The lookup uses find() because
    // operator[] would create the missing byte as zero, and an address where nothing answers would
    // then read as memory.
    bool read_memory(uint32_t address, std::vector<uint8_t>& bytes) override {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto found = memory.find(address + static_cast<uint32_t>(i));
            if (found == memory.end()) return false;
            bytes[i] = found->second;
        }
        return true;
    }
    // Creates the bytes it writes, so an address that failed to read before can be read
    // afterwards.
    bool write_memory(uint32_t address, const std::vector<uint8_t>& bytes) override {
        for (std::size_t i = 0; i < bytes.size(); ++i) memory[address + static_cast<uint32_t>(i)] = bytes[i];
        return true;
    }
    // The comma operator drops the result of insert(), so setting a breakpoint twice also
    // succeeds; clearing one that is not there does too.
    bool set_breakpoint(uint32_t address) override { return breakpoints.insert(address), true; }
    bool clear_breakpoint(uint32_t address) override { return breakpoints.erase(address), true; }
    void detach() override { attached = false; }
    void end() override { ended = true; }

    void stop(emu::StopReason reason) {
        {
            // The inner scope releases the lock before the sink runs, so a sink that asks
            // stopped() does not block on it.
            std::lock_guard<std::mutex> lock(mutex);
            stopped_ = true;
        }
        sink_(reason);
    }

    std::map<int, uint32_t> registers;
    // An address without an entry is one where nothing answers.
    std::map<uint32_t, uint8_t> memory;
    std::set<uint32_t> breakpoints;
    bool attached = false;
    bool ended = false;

private:
    // Mutable because stopped() is const and has to lock it.
    mutable std::mutex mutex;
    std::function<void(emu::StopReason)> sink_;
    bool stopped_ = false;
};

// A connection to 127.0.0.1:`port`; -1 when refused.
int connect_to(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Everything `fd` receives until the other end closes it; "(open)" after it if it stays open
// longer than a hang guard.
std::string until_closed(int fd) {
    std::string got;
    for (;;) {
        pollfd readable{fd, POLLIN, 0};
        // Anything but one ready descriptor ends the wait, a poll error as well as the 30 seconds
        // running out.
        if (poll(&readable, 1, 30000) != 1) return got + "(open)";
        char chunk[4096];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        // An orderly close (0) and a reset (-1) both count as closed, and what came before is
        // kept.
        if (n <= 0) return got;
        got.append(chunk, static_cast<std::size_t>(n));
    }
}

class GdbServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Register n holds n in each of its four bytes, so a value tells which register it came
        // from: number 15 holds 0x0F0F0F0F.
        for (int n = 0; n < emu::kDebugRegisters; ++n) cpu.registers[n] = 0x01010101u * static_cast<uint32_t>(n);
        cpu.memory = {{0x10000000, 0xDE}, {0x10000001, 0xAD}};
        client = connect_to(server.port());
        ASSERT_GE(client, 0);
    }
    // Closes whatever `client` holds by then, so a test that reconnects must store the new
    // descriptor there.
    void TearDown() override { close(client); }

    void send_raw(const std::string& bytes) { ASSERT_EQ(send(client, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size())); }

    // The next byte or packet from the server ("+", "-" or a packet's payload); "" on a hang.
    std::string next() {
        for (;;) {
            // Acknowledgements are single bytes outside any frame, so they are taken off before
            // looking for a '#'.
            if (!pending.empty() && (pending[0] == '+' || pending[0] == '-')) {
                const std::string ack(1, pending[0]);
                pending.erase(0, 1);
                return ack;
            }
            const std::size_t hash = pending.find('#');
            // A frame is complete once two checksum digits follow the '#'. For "$OK#9a" the '#' is
            // at 3, so 6 bytes are needed and the payload is the 2 bytes from position 1. With
            // fewer, the loop receives more.
            if (!pending.empty() && hash != std::string::npos && pending.size() >= hash + 3) {
                const std::string payload = pending.substr(1, hash - 1);
                // Framing the payload again checks the leading '$' and the checksum in one
                // comparison.
                EXPECT_EQ(pending.substr(0, hash + 3), emu::gdb::frame(payload)) << "a well-formed frame";
                pending.erase(0, hash + 3);
                return payload;
            }
            pollfd readable{client, POLLIN, 0};
            if (poll(&readable, 1, 30000) != 1) return "";  // a hang guard, not a timing
            char chunk[4096];
            const ssize_t got = recv(client, chunk, sizeof chunk, 0);
            // A closed connection also gives "", which is how the detach test sees the server hang
            // up.
            if (got <= 0) return "";
            pending.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // Sends `payload` as a packet: the acknowledgement, then the answer.
    std::string ask(const std::string& payload) {
        // Only for packets answered at once: after "c" no answer comes until the CPU stops, so the
        // tests send that one with send_raw(). The answer itself is not acknowledged.
        send_raw(emu::gdb::frame(payload));
        EXPECT_EQ(next(), "+") << payload;
        return next();
    }

    // Declared before the server, which refers to it: members are destroyed in reverse order, so
    // the server goes first.
    StandInCpu cpu;
    // Port 0 lets the system choose a free port; SetUp() asks the server which one it got.
    emu::GdbServer server{cpu, 0};
    int client = -1;
    // Bytes received but not yet handed out by next(); one recv() may bring an acknowledgement and
    // a packet together.
    std::string pending;
};

TEST_F(GdbServerTest, ConnectingStopsTheCpuAndTheStopIsTheAnswerToTheQuestionMark) {
    EXPECT_EQ(ask("?"), "S05");
    EXPECT_TRUE(cpu.attached);
    EXPECT_NE(ask("qSupported:multiprocess+;swbreak+").find("qXfer:features:read+"), std::string::npos);
    EXPECT_EQ(ask("vMustReplyEmpty"), "") << "what is not supported answers empty";
}

TEST_F(GdbServerTest, TheTargetDescriptionComesInPiecesAndNamesTheMProfileRegisters) {
    std::string xml;
    for (;;) {
        char range[24];
        // Offset and length are both hex: the first request is "0,40", and after a full piece of
        // 64 bytes the next is "40,40".
        std::snprintf(range, sizeof range, "%zx,40", xml.size());  // 64 bytes from where the last piece ended
        const std::string piece = ask(std::string("qXfer:features:read:target.xml:") + range);
        // An empty answer has to end the test here, as substr(1) would throw on it.
        ASSERT_FALSE(piece.empty());
        xml += piece.substr(1);
        // The first character is not part of the text: 'l' marks the last piece, 'm' says more
        // follows.
        if (piece[0] == 'l') break;
        ASSERT_EQ(piece[0], 'm');
    }
    EXPECT_NE(xml.find("<feature name=\"org.gnu.gdb.arm.m-profile\">"), std::string::npos) << xml;
    for (const char* name : {"\"r0\"", "\"r12\"", "\"sp\"", "\"lr\"", "\"pc\"", "\"xpsr\""}) {
        EXPECT_NE(xml.find(std::string("name=") + name), std::string::npos) << name;
    }
}

TEST_F(GdbServerTest, RegistersAndMemoryWhileStopped) {
    ASSERT_EQ(ask("?"), "S05");
    const std::string all = ask("g");
    ASSERT_EQ(all.size(), 8u * emu::kDebugRegisters);
    // Eight digits a register, so register 15 starts at digit 120.
    EXPECT_EQ(all.substr(8 * 15, 8), "0f0f0f0f");
    EXPECT_EQ(all.substr(8 * 16, 8), "10101010") << "xPSR last";
    // Register numbers are hex: p10 asks for register 16, and p11 below for 17, one past the last.
    EXPECT_EQ(ask("p10"), "10101010");
    EXPECT_EQ(ask("P1=78563412"), "OK");
    EXPECT_EQ(cpu.registers[1], 0x12345678u);
    EXPECT_EQ(ask("p11"), "E01") << "no register 17";

    EXPECT_EQ(ask("m10000000,2"), "dead");
    EXPECT_EQ(ask("m10000000,3"), "E14") << "nothing answers at the third byte";
    EXPECT_EQ(ask("M20000000,2:beef"), "OK");
    EXPECT_EQ(cpu.memory[0x20000001], 0xEF);
    EXPECT_EQ(ask("M20000000,2:be"), "E01") << "the length and the data disagree";

    EXPECT_EQ(ask("Z0,2974,2"), "OK");
    EXPECT_EQ(cpu.breakpoints.count(0x2974), 1u);
    EXPECT_EQ(ask("z0,2974,2"), "OK");
    EXPECT_EQ(cpu.breakpoints.count(0x2974), 0u);
    EXPECT_EQ(ask("Z2,2974,4"), "") << "watchpoints are not offered";
}

TEST_F(GdbServerTest, StepContinueInterruptAndDetach) {
    ASSERT_EQ(ask("?"), "S05");
    EXPECT_EQ(ask("s"), "S05");
    // One step from 0x0F0F0F0F adds 2.
    EXPECT_EQ(cpu.registers[15], 0x0f0f0f11u);

    send_raw(emu::gdb::frame("c"));
    EXPECT_EQ(next(), "+");
    EXPECT_EQ(ask("g"), "E01") << "no registers while the CPU runs";
    // The interrupt is a bare byte without a frame, so no '+' comes back and the stop reply is the
    // next thing to read.
    send_raw("\x03");
    EXPECT_EQ(next(), "S02");

    send_raw("$m0,4#00");
    EXPECT_EQ(next(), "-") << "a bad checksum asks for the packet again";

    EXPECT_EQ(ask("D"), "OK");
    EXPECT_EQ(next(), "") << "the server closes the connection";
    EXPECT_FALSE(cpu.attached);
}

TEST_F(GdbServerTest, AnExitIsTheStopReplyOfARunningCpu) {
    ASSERT_EQ(ask("?"), "S05");
    send_raw(emu::gdb::frame("c"));
    EXPECT_EQ(next(), "+");
    cpu.stop({emu::StopReason::kExited, 1});
    EXPECT_EQ(next(), "W01");
}

}  // namespace
}  // namespace kestrevane::testing

namespace kestrevane::testing {
namespace {

// What came to this server from web pages and other programs that are no debugger.
TEST_F(GdbServerTest, AConnectionThatIsNoDebuggersIsClosedUnobeyed) {
    // A memory write and a kill, both well framed: had either been obeyed, the byte at 0x10000000
    // would no longer be 0xDE or `ended` would be set.
    const std::string body = emu::gdb::frame("M10000000,1:00") + emu::gdb::frame("k");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a web page's POST (fetch, no-cors), packets in its body",
         "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://elsewhere.example\r\nContent-Type: text/plain\r\n"
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body},
        {"a GET", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
        {"a '$' and more than a packet's size without '#'", "$" + std::string(3 * emu::gdb::kPacketSize, 'M')},
        {"a packet one byte longer than advertised", emu::gdb::frame(std::string(emu::gdb::kPacketSize + 1, 'g'))},
    };
    shutdown(client, SHUT_WR);  // the fixture's debugger leaves first
    // Waits until the server has closed its side, so the connections below are not turned away as
    // a second debugger.
    until_closed(client);
    for (const auto& c : cases) {
        const int fd = connect_to(server.port());
        ASSERT_GE(fd, 0);
        // A refused packet may leave bytes unread: the close may then come as a reset.
        (void)send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL);
        EXPECT_EQ(until_closed(fd), "") << c.name << ": closed unanswered";
        close(fd);
    }
    EXPECT_FALSE(cpu.ended);
    EXPECT_EQ(cpu.memory[0x10000000], 0xDE);
    close(client);
    // Stored in `client` so that ask() uses it and TearDown() closes it.
    client = connect_to(server.port());
    EXPECT_EQ(ask("?"), "S05") << "a debugger still gets in";
}

TEST_F(GdbServerTest, OneDebuggerAtATimeTheSecondToldSo) {
    // A completed exchange makes sure the first connection is being served before the second one
    // arrives.
    ASSERT_EQ(ask("?"), "S05");
    const int second = connect_to(server.port());
    ASSERT_GE(second, 0);
    const std::string hello = "+" + emu::gdb::frame("qSupported:multiprocess+");
    ASSERT_EQ(send(second, hello.data(), hello.size(), 0), static_cast<ssize_t>(hello.size()));
    shutdown(second, SHUT_WR);  // as gdb closes once it has read the refusal
    EXPECT_EQ(until_closed(second),
              "+" + emu::gdb::frame("E.kestrevane-emu: another debugger is connected; only one at a time"));
    close(second);
    EXPECT_EQ(ask("m10000000,2"), "dead") << "the first goes on";
}

TEST(GdbServerWait, AConnectionSilentAtFirstIsClosedAndTheNextGetsIn) {
    StandInCpu cpu;
    // The third argument is how long a new connection may stay silent, cut to 100 ms here so the
    // test need not wait long.
    emu::GdbServer server{cpu, 0, std::chrono::milliseconds(100)};
    const int silent = connect_to(server.port());
    ASSERT_GE(silent, 0);
    EXPECT_EQ(until_closed(silent), "") << "closed unanswered";
    close(silent);
    const int next = connect_to(server.port());
    ASSERT_GE(next, 0);
    const std::string question = emu::gdb::frame("?");
    ASSERT_EQ(send(next, question.data(), question.size(), 0), static_cast<ssize_t>(question.size()));
    // Ends only the sending side: the answer can still be received, and the server then closes,
    // which until_closed() needs in order to return.
    shutdown(next, SHUT_WR);
    EXPECT_EQ(until_closed(next), "+" + emu::gdb::frame("S05"));
    close(next);
}

}  // namespace
}  // namespace kestrevane::testing
