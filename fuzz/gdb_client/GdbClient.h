#ifndef KESTREVANE_FUZZ_GDB_CLIENT_GDB_CLIENT_H
#define KESTREVANE_FUZZ_GDB_CLIENT_GDB_CLIENT_H

// The debugger's end of a gdb remote connection, for the session fuzzer: packets out, answers
// in, and every wait bounded by a hang guard. A wait lasts the guard however often a signal
// interrupts it: libFuzzer's own timer rings every few seconds, and an interrupted wait that
// counted as a hang would be a finding against a server that did nothing wrong.

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kestrevane::fuzzing {

class GdbClient {
public:
    // The server's silence for a whole hang guard, or its close while an answer was due.
    struct NoAnswer : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Connects to 127.0.0.1:`port`; NoAnswer when nothing listens there.
    GdbClient(uint16_t port, std::chrono::milliseconds hang_guard);
    ~GdbClient();
    GdbClient(const GdbClient&) = delete;
    GdbClient& operator=(const GdbClient&) = delete;

    // Sent as they are; a server that has closed its end is noticed by the next wait.
    void send_bytes(const std::string& bytes);
    void send_packet(const std::string& payload);

    // The next packet's payload, acknowledgements skipped.
    std::string packet();
    std::string ask(const std::string& payload);

    // Leaves: waits until the server has closed its end, then resets the connection rather than
    // closing it, so that none lingers in TIME_WAIT (thousands of sessions would use up the
    // ephemeral ports).
    void leave();

private:
    // More bytes into `pending_`; false once the server has closed its end.
    bool receive();

    int fd_ = -1;
    std::chrono::milliseconds hang_guard_;
    std::string pending_;
};

}  // namespace kestrevane::fuzzing

#endif
