#ifndef KESTREVANE_TOOLS_EMU_GDB_SERVER_H
#define KESTREVANE_TOOLS_EMU_GDB_SERVER_H

// kestrevane-emu's gdb server: the GDB remote serial protocol on a TCP port of 127.0.0.1, one
// debugger at a time, served on a thread of its own. A debugger that connects stops the CPU
// wherever it is; the board's console and probe go on meanwhile. It sees r0-r15 and xPSR with
// the ARMv7-M profile's target description, reads and writes memory (peripherals through the
// board model), sets software breakpoints, steps, continues, interrupts with Ctrl-C, and is
// told when the program exits. Detaching lets the CPU go on; "kill" halts the board.
//
// Any program on this machine can connect, a web page's request too: a connection whose first
// byte no debugger sends (an HTTP request's) is closed unread, so is one whose packet outgrows
// the size the server advertises; a second debugger is told that one is connected; and one
// that sends no packet in its first seconds is closed, so it cannot keep the others out.

#include <chrono>
#include <cstdint>
#include <memory>

#include "tools/emu/DebugTarget.h"

namespace emu {

class GdbServer {
public:
    static constexpr std::chrono::milliseconds kFirstPacketWait{5000};

    // Listens on 127.0.0.1:`port`, 0 for a free one; std::system_error when it cannot. A
    // connection gets `first_packet_wait` to send its first packet.
    GdbServer(DebugTarget& target, uint16_t port, std::chrono::milliseconds first_packet_wait = kFirstPacketWait);
    ~GdbServer();
    GdbServer(const GdbServer&) = delete;
    GdbServer& operator=(const GdbServer&) = delete;

    uint16_t port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace emu

#endif
