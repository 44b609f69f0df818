#ifndef KESTREVANE_TOOLS_CLIENT_TRANSPORT_H
#define KESTREVANE_TOOLS_CLIENT_TRANSPORT_H

// The byte pipe under a client: a serial device or the console of a virtual board process.
// It knows nothing of lines; the client does the framing.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kestrevane {

// The host's monotonic clock: every deadline of the client is on it (the board's own time is
// the model's, sim::Clock).
using HostClock = std::chrono::steady_clock;

class Transport {
public:
    virtual ~Transport() = default;
    // How the user knows this board: the device path or the engine's name.
    virtual const std::string& name() const = 0;
    // All of `bytes`: true, or false when the far end took none or only some before `deadline`.
    // ClientError when the far end has gone.
    virtual bool send(std::string_view bytes, HostClock::time_point deadline) = 0;
    // Some received bytes (at least one), an empty string once `deadline` has passed, or no
    // value when the far end has gone.
    virtual std::optional<std::string> receive(HostClock::time_point deadline) = 0;
    // Drops whatever has arrived and not been read: leftovers of a command that timed out.
    virtual void discard_pending() = 0;
    // Throws BoardStopped for a far end that has gone; `sent` is its unfinished last line.
    [[noreturn]] virtual void throw_ended(const std::string& sent) = 0;
    // What may keep the answers from this end, for a time-out's message ("" when nothing is
    // known): another program that has the same serial device open.
    virtual std::string why_no_answer() const { return ""; }
    // One request to the board's probe port, its one-line answer: only a virtual board has
    // one, so this is ClientError everywhere else.
    virtual std::string probe(const std::string& request, HostClock::time_point deadline);
};

}  // namespace kestrevane

#endif
