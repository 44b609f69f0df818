#ifndef KESTREVANE_TOOLS_CLIENT_BOARDPROCESS_H
#define KESTREVANE_TOOLS_CLIENT_BOARDPROCESS_H

#include <string>
#include <sys/types.h>
#include <vector>

#include "tools/client/Transport.h"

namespace kestrevane {

// A virtual board run as a child process (kestrevane-sim, or kestrevane-emu with its image):
// its console is the child's standard input and output. Its standard error (the display, and
// the engine's own complaints) is kept for the report when the process ends.
class BoardProcess : public Transport {
public:
    // `engine` is the program's path; `arguments` follow it. With `probe`, the engine is also
    // given "--probe PATH" (a socket in a fresh directory) to tell when it serves commands.
    // ClientError when it cannot start.
    BoardProcess(const std::string& engine, const std::vector<std::string>& arguments,
                 Clock::duration shutdown_wait, bool probe = false);
    // Ends the console input (the board halts once it waits for more), waits up to the
    // shutdown wait for the process to end, and kills it when it has not.
    ~BoardProcess() override;
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;

    // Returns once the firmware serves commands: the console has left the 9600 baud of the
    // start-up (a line sent earlier would arrive garbled). Needs the probe. BoardStopped when
    // the process ends first, ClientError when `deadline` passes first.
    void wait_until_serving(Clock::time_point deadline);

    const std::string& name() const override { return name_; }
    bool send(std::string_view bytes, Clock::time_point deadline) override;
    std::optional<std::string> receive(Clock::time_point deadline) override;
    void discard_pending() override;
    [[noreturn]] void throw_ended(const std::string& sent) override;

private:
    void keep_diagnostics(const std::string& bytes);
    void remove_probe_directory();
    // Waits for the process to end, reading its output meanwhile, until `deadline`; kills it
    // then. True when it ended by itself.
    bool await_end(Clock::time_point deadline);

    std::string name_;
    std::string probe_directory_;  // empty without the probe
    Clock::duration shutdown_wait_;
    pid_t pid_ = -1;
    int process_ = -1;  // the pidfd: readable once the process has ended
    int to_console_ = -1;
    int from_console_ = -1;
    int from_stderr_ = -1;
    std::string diagnostics_;  // the tail of the engine's standard error
    bool stderr_open_ = true;
    bool ended_ = false;
    bool ended_by_itself_ = false;
    int wait_status_ = 0;
};

}  // namespace kestrevane

#endif
