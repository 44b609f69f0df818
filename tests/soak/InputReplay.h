#ifndef KESTREVANE_TESTS_SOAK_INPUTREPLAY_H
#define KESTREVANE_TESTS_SOAK_INPUTREPLAY_H

// One pair of engines replaying fuzz inputs, one input at a time: every input on fresh boards,
// cut into lines at its line feeds, every answer and the probe's readings after it compared,
// generated names read as obj%08X. Before each line the far ends of UART1 to UART3 send a
// byte, so that a getc on those ports finds one. A line that leaves a board waiting for input
// with its answer missing (a getc on the console takes the next line's bytes), or blinking in
// its fatal stop, is known at once from the probe's `state`; it must do so in both engines
// alike, and both then start afresh. A line answered with more lines than it asks for, or a
// board that stops or loses its probe unexpectedly, loses step: the line is reported and both
// start afresh. Only a board that hangs costs the guard.

#include <memory>
#include <string>
#include <vector>

#include "tests/soak/EngineRun.h"

namespace soak {

// What replaying one input found: its counts, and what it has to say in the order it came.
struct InputReport {
    int lines = 0;
    int at_rest = 0;      // lines that left both boards waiting or blinking
    int stalls = 0;       // lines that stalled alike in both engines
    int differences = 0;  // at most one: after it the boards have parted
    int lost_steps = 0;
    std::string messages;  // lines for standard error
    // The stack's deepest use, where an engine measures it (0 where none does).
    unsigned long deepest_stack = 0;
    std::string stack_size;
};

class InputReplay {
public:
    // `engines`: two engines' command lines. The boards start with the first input.
    explicit InputReplay(std::vector<std::string> engines);
    // RunFailure when an engine cannot be started or its stack not read.
    InputReport replay(const std::string& file);

private:
    // The answers of one engine to one line, or kStalled.
    static std::string typed(EngineRun& run, const std::string& line);
    void start();
    const std::string* out_of_step() const;
    void lose_step(InputReport& report, const std::string& where, const std::string& why);
    std::vector<std::string> ask(const std::string& reading);
    bool same(InputReport& report, const std::string& where, const std::vector<std::string>& answers);
    void measure_stack(InputReport& report);

    std::vector<std::string> engines_;
    std::vector<std::unique_ptr<EngineRun>> runs_;
};

}  // namespace soak

#endif
