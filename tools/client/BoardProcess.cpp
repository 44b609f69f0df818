#include "tools/client/BoardProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/client/ClientError.h"
#include "tools/client/FdIo.h"
#include "tools/client/ProbeLink.h"

namespace kestrevane {
namespace {

constexpr std::size_t kDiagnosticsKept = 4096;
constexpr double kConsoleBaud = 115200;
// Between two looks at a board that is still starting (it says nothing when it is ready).
constexpr auto kStartingLookPause = std::chrono::milliseconds(5);
constexpr const char* kProbeSocket = "/probe.sock";

// The console's divisors give a rate close to 115200, not exactly it.
bool is_console_rate(const std::string& baud) {
    double rate = std::strtod(baud.c_str(), nullptr);
    return rate > kConsoleBaud * 0.995 && rate < kConsoleBaud * 1.005;
}

std::string base_name(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string last_line(std::string text) {
    text.erase(text.find_last_not_of("\r\n") + 1);
    std::size_t newline = text.rfind('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

void close_both(int fds[2]) {
    close(fds[0]);
    close(fds[1]);
}

// A write into a pipe whose reader has gone raises SIGPIPE, which would end the caller's whole
// program; this keeps it blocked on this thread for the write and drops it afterwards.
class SigpipeBlocked {
public:
    SigpipeBlocked() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~SigpipeBlocked() {
        timespec none{0, 0};
        while (sigtimedwait(&pipe_, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

private:
    sigset_t pipe_;
    sigset_t previous_;
};

}  // namespace

BoardProcess::BoardProcess(const std::string& engine, const std::vector<std::string>& arguments,
                           Clock::duration shutdown_wait, bool probe)
    : name_(base_name(engine)), shutdown_wait_(shutdown_wait) {
    std::vector<std::string> options;
    if (probe) {
        char directory[] = "/tmp/kestrevane-XXXXXX";
        if (mkdtemp(directory) == nullptr) throw ClientError(std::string("cannot make a probe directory: ") + std::strerror(errno));
        probe_directory_ = directory;
        options = {"--probe", probe_directory_ + kProbeSocket};
    }
    // Console in, console out, standard error, and a status pipe that tells an exec failure
    // apart from an engine that starts and stops.
    int pipes[4][2];
    for (int made = 0; made < 4; ++made) {
        if (pipe2(pipes[made], O_CLOEXEC) != 0) {
            int error = errno;
            for (int i = 0; i < made; ++i) close_both(pipes[i]);
            remove_probe_directory();
            throw ClientError("cannot start " + engine + ": " + std::strerror(error));
        }
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(engine.c_str()));
    for (const std::string& option : options) argv.push_back(const_cast<char*>(option.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        // Own process group: a Ctrl-C meant for the user's shell or REPL leaves the board alone.
        setpgid(0, 0);
        dup2(pipes[0][0], 0);
        dup2(pipes[1][1], 1);
        dup2(pipes[2][1], 2);
        execv(engine.c_str(), argv.data());
        int error = errno;
        ssize_t ignored = write(pipes[3][1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    int fork_error = errno;
    close(pipes[0][0]);
    close(pipes[1][1]);
    close(pipes[2][1]);
    close(pipes[3][1]);
    to_console_ = pipes[0][1];
    from_console_ = pipes[1][0];
    from_stderr_ = pipes[2][0];
    int exec_error = fork_error;
    bool started = pid_ > 0 && read(pipes[3][0], &exec_error, sizeof exec_error) == 0;
    close(pipes[3][0]);
    if (!started) {
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        close(to_console_);
        close(from_console_);
        close(from_stderr_);
        remove_probe_directory();
        throw ClientError("cannot start " + engine + ": " + std::strerror(exec_error));
    }
    for (int fd : {to_console_, from_console_, from_stderr_}) make_nonblocking(fd);
    // Readable once the process has ended: its end can be awaited with a deadline.
    process_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (process_ < 0) {
        int error = errno;
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        for (int fd : {to_console_, from_console_, from_stderr_}) close(fd);
        remove_probe_directory();
        throw ClientError("cannot watch " + engine + ": " + std::strerror(error));
    }
}

BoardProcess::~BoardProcess() {
    close(to_console_);
    await_end(Clock::now() + shutdown_wait_);
    close(process_);
    close(from_console_);
    close(from_stderr_);
    remove_probe_directory();
}

void BoardProcess::remove_probe_directory() {
    if (probe_directory_.empty()) return;
    unlink((probe_directory_ + kProbeSocket).c_str());
    rmdir(probe_directory_.c_str());
}

void BoardProcess::wait_until_serving(Clock::time_point deadline) {
    ProbeLink probe;
    bool connected = false;
    for (;;) {
        if (!connected) connected = probe.connect(probe_directory_ + kProbeSocket);
        if (connected) {
            std::optional<std::string> baud = probe.request("uart 0 baud", deadline);
            if (baud && is_console_rate(*baud)) return;
            if (!baud) connected = false;
        }
        // The pause doubles as a look at the process: one that has ended says why.
        int fds[] = {process_, stderr_open_ ? from_stderr_ : -1};
        Clock::time_point look_until = std::min(deadline, Clock::now() + kStartingLookPause);
        int ready = wait_readable(fds, 2, look_until);
        if (ready == 0) throw_ended(std::string());
        if (ready == 1) {
            std::optional<std::string> bytes = read_now(from_stderr_);
            if (bytes) keep_diagnostics(*bytes);
            else stderr_open_ = false;
        }
        if (Clock::now() >= deadline) throw ClientError(name_ + " did not get ready to take commands in time");
    }
}

bool BoardProcess::await_end(Clock::time_point deadline) {
    if (ended_) return ended_by_itself_;
    int watched[] = {process_, from_console_, from_stderr_};
    int ready;
    while ((ready = wait_readable(watched, 3, deadline)) > 0) {
        std::optional<std::string> bytes = read_now(watched[ready]);
        if (!bytes) watched[ready] = -1;  // closed; the process may still be on its way out
        else if (ready == 2) keep_diagnostics(*bytes);
    }
    ended_by_itself_ = ready == 0;
    if (!ended_by_itself_) kill(-pid_, SIGKILL);
    waitpid(pid_, &wait_status_, 0);
    ended_ = true;
    // What it wrote to standard error just before it ended.
    while (std::optional<std::string> bytes = read_now(from_stderr_)) {
        if (bytes->empty()) break;
        keep_diagnostics(*bytes);
    }
    return ended_by_itself_;
}

bool BoardProcess::send(std::string_view bytes, Clock::time_point deadline) {
    SigpipeBlocked blocked;
    bool failed = false;
    if (write_all(to_console_, bytes, deadline, &failed)) return true;
    if (failed && errno == EPIPE) throw_ended(std::string());
    if (failed) throw ClientError("cannot write to " + name_ + ": " + std::strerror(errno));
    return false;
}

std::optional<std::string> BoardProcess::receive(Clock::time_point deadline) {
    for (;;) {
        int fds[] = {from_console_, stderr_open_ ? from_stderr_ : -1};
        int ready = wait_readable(fds, 2, deadline);
        if (ready < 0) return std::string();
        std::optional<std::string> bytes = read_now(fds[ready]);
        if (ready == 0) {
            if (!bytes || !bytes->empty()) return bytes;
        } else if (!bytes) {
            stderr_open_ = false;
        } else {
            keep_diagnostics(*bytes);
        }
    }
}

void BoardProcess::discard_pending() {
    while (std::optional<std::string> bytes = read_now(from_console_)) {
        if (bytes->empty()) break;
    }
}

void BoardProcess::keep_diagnostics(const std::string& bytes) {
    diagnostics_ += bytes;
    if (diagnostics_.size() > kDiagnosticsKept) diagnostics_.erase(0, diagnostics_.size() - kDiagnosticsKept);
}

void BoardProcess::throw_ended(const std::string& sent) {
    // A board that stops answering but goes on running is ended here: nothing can reach it.
    std::string what = name_ + (await_end(Clock::now() + shutdown_wait_) ? " stopped (" : " closed its console (");
    if (WIFEXITED(wait_status_)) what += "status " + std::to_string(WEXITSTATUS(wait_status_));
    else what += std::string("killed by ") + strsignal(WTERMSIG(wait_status_));
    what += ")";
    // After a fatal stop the console carries the message; an engine that gives up says why
    // on its standard error.
    std::string reason = sent.empty() ? last_line(diagnostics_) : sent;
    if (!reason.empty()) what += ": " + reason;
    throw BoardStopped(what, sent);
}

}  // namespace kestrevane
