#ifndef KESTREVANE_TOOLS_CLIENT_BOARDPROCESS_H
#define KESTREVANE_TOOLS_CLIENT_BOARDPROCESS_H

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tools/client/ProbeLink.h"
#include "tools/client/Transport.h"

namespace kestrevane {

// A virtual board run as a child process (kestrevane-sim, or kestrevane-emu with its image):
// its console is the child's standard input and output, its probe port a socket in a fresh
// directory. Its standard error (the display, and the engine's own complaints) goes to a file
// beside the socket, kept for the reports. This is how the tool, the tests, the soak and the
// bench start and watch a board; every wait on it ends at a deadline.
class BoardProcess : public Transport {
public:
    // Runs `engine` with `arguments` and then "--probe PATH". ClientError when it cannot start.
    BoardProcess(const std::string& engine, const std::vector<std::string>& arguments,
                 HostClock::duration shutdown_wait);
    // Ends the console input (the board halts once it waits for more), waits up to the
    // shutdown wait for the process to end, and kills it when it has not.
    ~BoardProcess() override;
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;

    // Returns once the firmware serves commands: the probe answers and the console has left
    // the 9600 baud of the start-up (a line sent earlier would arrive garbled). BoardStopped
    // when the process ends first, ClientError when `deadline` passes first.
    void wait_until_serving(HostClock::time_point deadline);

    // One probe request, its one-line answer. ClientError when none comes before `deadline`.
    std::string probe(const std::string& request, HostClock::time_point deadline) override;
    // The probe's socket, for a connection of one's own (a request that waits long).
    std::string probe_path() const;

    // Ends the console input, as Ctrl-D on a terminal does.
    void close_input();
    // Waits for the process to end until `deadline`, and kills it then; true when it ended by
    // itself. What the console sends meanwhile is kept for receive().
    bool wait_for_end(HostClock::time_point deadline);
    // Once it has ended: its exit status, or 128 + the signal that ended it.
    int exit_status() const;
    // The last few kilobytes the engine wrote on its standard error.
    std::string diagnostics() const;

    const std::string& name() const override { return name_; }
    bool send(std::string_view bytes, HostClock::time_point deadline) override;
    std::optional<std::string> receive(HostClock::time_point deadline) override;
    // What the console has sent that receive() has not given yet, without waiting: empty when
    // nothing is there, no value once the console has ended.
    std::optional<std::string> receive_ready();
    void discard_pending() override;
    [[noreturn]] void throw_ended(const std::string& sent) override;

private:
    void remove_directory();
    std::string path(const char* file) const { return directory_ + file; }

    std::string name_;
    std::string directory_;  // the probe's socket and the standard error file
    HostClock::duration shutdown_wait_;
    pid_t pid_ = -1;
    int process_ = -1;  // the pidfd: readable once the process has ended
    int to_console_ = -1;
    int from_console_ = -1;
    bool console_ended_ = false;
    std::string kept_;  // console bytes read while waiting for the end
    ProbeLink probe_;
    bool ended_ = false;
    bool ended_by_itself_ = false;
    int wait_status_ = 0;
};

}  // namespace kestrevane

#endif
