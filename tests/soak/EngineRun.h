#ifndef KESTREVANE_TESTS_SOAK_ENGINERUN_H
#define KESTREVANE_TESTS_SOAK_ENGINERUN_H

// One engine (kestrevane-sim, or kestrevane-emu with its image) as a board process on virtual
// time with its probe port, driven line by line. A board that stops (a fatal stop) is
// restarted, as a reset would, and what it sent before it stopped is kept as its answer.
// Every wait has a limit: a board that stalls fails the run instead of blocking it.

#include <chrono>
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
    // characters gets several), or, when the board stops, what it sent until then and
    // "<stopped N>" with the exit status; the board is then restarted.
    std::vector<std::string> type(const std::string& line);
    std::string probe(const std::string& request);
    int restarts() const { return restarts_; }
    const std::string& name() const { return name_; }

private:
    void start();

    std::vector<std::string> command_;
    std::string name_;
    std::chrono::seconds limit_;
    std::unique_ptr<kestrevane::BoardProcess> process_;
    std::string received_;
    int restarts_ = 0;
};

// A stall or an engine that cannot be driven; what() says which and where.
struct RunFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace soak

#endif
