#ifndef KESTREVANE_TESTS_SOAK_ENGINERUN_H
#define KESTREVANE_TESTS_SOAK_ENGINERUN_H

// One engine (kestrevane-sim, or kestrevane-emu with its image) as a board process on virtual
// time with its probe port, driven line by line. A board that stops (a fatal stop) is
// restarted, as a reset would, and what it sent before it stopped is kept as its answer.
// After each line the board is watched until it has nothing more to do for it (the probe's
// `state`: waiting for input with all that was typed taken, or blinking), so a line that gets
// no answer costs no guard, and an answer line too many is seen at the line that sent it.
// Every wait has a limit: a board that stalls fails the run instead of blocking it.

#include <chrono>
#include <future>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/client/BoardProcess.h"

namespace soak {

class EngineRun {
public:
    // `command`: the engine's path and its arguments (the image), separated by blanks.
    EngineRun(const std::string& command, std::chrono::seconds limit);

    // Types `line` and a line feed; returns every answer line it gets (a line longer than 255
    // characters gets several) and then:
    // - when the board is left waiting with answers missing (a getc that nobody feeds, an
    //   answer the console's pins cannot carry), or blinks, its state: "<waiting uart 3>";
    // - when the board stops, what it sent until then and "<stopped: status N>"; the board is
    //   then restarted;
    // - when it sends more than the line asks for, the extra lines as well: see out_of_step().
    std::vector<std::string> type(const std::string& line);
    // A probe request that may act on the board (a byte sent to a wire, a pin driven).
    std::string probe(const std::string& request);
    // A reading that changes nothing a fresh board shows (a record it empties, such as
    // "uart 1 sent", is empty on a board nobody has typed into): a board only read stays fresh.
    std::string read(const std::string& reading);
    int restarts() const { return restarts_; }
    const std::string& name() const { return name_; }
    // The last line got more output than its answers: one command, more than one line.
    bool out_of_step() const { return out_of_step_; }
    // A fresh board, as a reset gives: the spare that was started beforehand, unless the board
    // is still as it started (nothing typed or sent to it, only read).
    void restart();

private:
    void start();
    // A board started and waiting for its first line, or a RunFailure saying why it is not.
    std::unique_ptr<kestrevane::BoardProcess> started_board() const;
    // The board's state once it has nothing more to do for what was typed, else empty.
    std::string settled_state();
    // Reads until the board has settled; the answer lines it gets go to `answers`.
    void settle(std::vector<std::string>& answers, kestrevane::HostClock::time_point deadline,
                const std::string& line);
    // Moves complete lines from what was received to `answers` until it holds `count`.
    void take_lines(std::vector<std::string>& answers, std::size_t count);
    // Adds what the console holds now to what was received, without waiting.
    void take_ready();
    void got(const std::string& bytes);

    std::vector<std::string> command_;
    std::string name_;
    std::chrono::seconds limit_;
    std::unique_ptr<kestrevane::BoardProcess> process_;
    // The next board, starting while this one works: a restart (after every fatal stop, and
    // for every input of a replay) then costs no start-up.
    std::future<std::unique_ptr<kestrevane::BoardProcess>> spare_;
    std::string received_;
    bool touched_ = false;         // typed into or probed since it started
    uint64_t typed_ = 0;           // bytes typed on this board's console since it started
    uint64_t received_total_ = 0;  // bytes its console has sent since it started
    int restarts_ = 0;
    bool out_of_step_ = false;
};

// A stall or an engine that cannot be driven; what() says which and where.
struct RunFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace soak

#endif
