// Debugger sessions against the real CPU and the gdb server, over a socket: breakpoints set
// and cleared, steps, continues, Ctrl-C, reads, and an end (detach, or the connection simply
// closed) that comes while the CPU is held or while it runs over the breakpoints. The engine
// must live through every one and serve the next debugger.
//
// One board runs for the whole fuzzing run: a loop in flash the breakpoints lie on. The input
// is a list of actions, a byte each (the low three bits), some taking the next byte too.

#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/gdb_client/GdbClient.h"
#include "sim/Board.h"
#include "tests/unit/tools/emu/code_image.h"
#include "tools/emu/Emulator.h"
#include "tools/emu/GdbServer.h"

namespace {

// Only against a hang, below run.sh's 10 s for an input: a loaded machine may be slow, but
// never by this much.
constexpr std::chrono::milliseconds kHangGuard{9000};

// loop: adds r0, #1; str r0, [r1]; adds r2, #1; b loop (r1 = 0x10000000)
const std::vector<uint16_t> kLoop = {0x4902, 0x3001, 0x6008, 0x3201, 0xE7FB, 0xBF00, 0x0000, 0x1000};
constexpr uint32_t kLoopAddresses[] = {0x22, 0x24, 0x26, 0x28};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "gdb session fuzz: %s\n", what);
    std::abort();
}

// What the run tried, printed as it ends.
struct Counts {
    unsigned long long sessions, detached, closed, ended_running, breakpoints_set, breakpoints_cleared, continues,
        steps, interrupts, breakpoint_stops, reads;
} counts{};

void report_counts() {
    dprintf(2,
            "kestrevane: %llu sessions (%llu ended by a detach, %llu by a close; %llu of them while the CPU ran), "
            "%llu breakpoints set and %llu cleared, %llu continues, %llu steps, %llu Ctrl-C stops, %llu breakpoint "
            "stops, %llu reads\n",
            counts.sessions, counts.detached, counts.closed, counts.ended_running, counts.breakpoints_set,
            counts.breakpoints_cleared, counts.continues, counts.steps, counts.interrupts, counts.breakpoint_stops,
            counts.reads);
}

struct RunningBoard {
    sim::Board board;
    std::unique_ptr<emu::Emulator> emulator;
    std::unique_ptr<emu::GdbServer> server;

    RunningBoard() {
        emulator = std::make_unique<emu::Emulator>(board);
        emu::DebugTarget& target = emulator->attach_debugger();
        if (!emulator->load(kestrevane::testing::image_with_code(kLoop)).empty()) fail("the loop does not load");
        // Its wait for a session's first packet begins before the CPU has stopped for it: on
        // a loaded machine that stop may be slow, and only the hang guard is to judge it.
        server = std::make_unique<emu::GdbServer>(target, 0, kHangGuard);
        std::thread([this] { emulator->run(); }).detach();  // for the whole run
    }
};

RunningBoard& running_board() {
    static RunningBoard* board = [] {
        std::atexit(report_counts);
        return new RunningBoard;  // never ends: its CPU thread runs on
    }();
    return *board;
}

std::string hex(uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// The session's end: a detach or the connection simply closed.
void end(kestrevane::fuzzing::GdbClient& gdb, bool detaching, bool running) {
    if (detaching) gdb.send_packet("D");
    gdb.leave();
    ++(detaching ? counts.detached : counts.closed);
    if (running) ++counts.ended_running;
}

// One session; NoAnswer when the server stops answering it.
void debug(const uint8_t* data, std::size_t size) {
    RunningBoard& board = running_board();
    kestrevane::fuzzing::GdbClient gdb(board.server->port(), kHangGuard);
    if (gdb.ask("?").empty()) fail("no stop reply to '?'");
    ++counts.sessions;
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
            ++(action & 1 ? counts.breakpoints_cleared : counts.breakpoints_set);
            ++at;
            break;
        }
        case 2:  // continue; its stop reply comes later
            if (running) break;
            gdb.send_packet("c");
            running = true;
            ++counts.continues;
            break;
        case 3:  // a step
            if (running) break;
            if (gdb.ask("s").empty()) fail("no stop reply to a step");
            ++counts.steps;
            break;
        case 4: {  // Ctrl-C, or the stop a breakpoint brings
            if (!running) break;
            const bool interrupting = !(argument & 1) || on_the_loop.empty();
            if (interrupting) gdb.send_bytes("\x03");
            if (gdb.packet().empty()) fail("no stop reply");
            ++(interrupting ? counts.interrupts : counts.breakpoint_stops);
            running = false;
            ++at;
            break;
        }
        case 5:  // registers and memory, refused while the CPU runs
            if (gdb.ask(argument & 1 ? "g" : "m10000000,8").empty()) fail("no answer to a read");
            ++counts.reads;
            ++at;
            break;
        case 6:  // detach, whatever the CPU does
        case 7:  // the debugger just goes
            end(gdb, (action & 7) == 6, running);
            return;
        }
    }
    end(gdb, false, running);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    try {
        debug(data, size);
    } catch (const kestrevane::fuzzing::GdbClient::NoAnswer& error) {
        fail(error.what());
    }
    return 0;
}
