#include "tools/client/BoardProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "tools/client/ClientError.h"
#include "tools/client/Console.h"
#include "tools/client/FdIo.h"
#include "tools/client/WaitAbandon.h"

namespace kestrevane {
namespace {

constexpr std::streamoff kDiagnosticsKept = 4096;
constexpr std::size_t kDiscardLimit = 64 * 1024;  // bytes dropped before a command at most
// Between two looks at a board that is still starting (it says nothing when it is ready).
constexpr auto kStartingLookPause = std::chrono::milliseconds(5);
constexpr const char* kProbeSocket = "/probe.sock";
constexpr const char* kErrorsFile = "/stderr";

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

}  // namespace

BoardProcess::BoardProcess(const std::string& engine, const std::vector<std::string>& arguments,
                           HostClock::duration shutdown_wait)
    : name_(base_name(engine)), shutdown_wait_(shutdown_wait) {
    char directory[] = "/tmp/kestrevane-XXXXXX";
    if (mkdtemp(directory) == nullptr) {
        throw ClientError(std::string("cannot make a directory for the probe: ") + std::strerror(errno));
    }
    directory_ = directory;
    int errors = open(path(kErrorsFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Console in, console out, and a status pipe that tells an exec failure apart from an
    // engine that starts and stops.
    int pipes[3][2];
    int made = 0;
    while (errors >= 0 && made < 3 && pipe2(pipes[made], O_CLOEXEC) == 0) ++made;
    if (made < 3) {
        int error = errno;
        for (int i = 0; i < made; ++i) close_both(pipes[i]);
        if (errors >= 0) close(errors);
        remove_directory();
        throw ClientError("cannot start " + engine + ": " + std::strerror(error));
    }
    std::vector<std::string> words = {engine};
    words.insert(words.end(), arguments.begin(), arguments.end());
    words.insert(words.end(), {"--probe", path(kProbeSocket)});
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        // Own process group: a Ctrl-C meant for the user's shell or REPL leaves the board alone.
        setpgid(0, 0);
        dup2(pipes[0][0], 0);
        dup2(pipes[1][1], 1);
        dup2(errors, 2);
        execv(engine.c_str(), argv.data());
        int error = errno;
        ssize_t ignored = write(pipes[2][1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    int fork_error = errno;
    close(errors);
    close(pipes[0][0]);
    close(pipes[1][1]);
    close(pipes[2][1]);
    to_console_ = pipes[0][1];
    from_console_ = pipes[1][0];
    int exec_error = fork_error;
    bool started = pid_ > 0 && read(pipes[2][0], &exec_error, sizeof exec_error) == 0;
    close(pipes[2][0]);
    if (!started) {
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        close(to_console_);
        close(from_console_);
        remove_directory();
        throw ClientError("cannot start " + engine + ": " + std::strerror(exec_error));
    }
    make_nonblocking(to_console_);
    make_nonblocking(from_console_);
    // Readable once the process has ended: its end can be awaited with a deadline.
    process_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (process_ < 0) {
        int error = errno;
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(to_console_);
        close(from_console_);
        remove_directory();
        throw ClientError("cannot watch " + engine + ": " + std::strerror(error));
    }
}

BoardProcess::~BoardProcess() {
    UnabandonableWaits hold;  // whatever signal comes, nothing of the board is left behind
    close_input();
    wait_for_end(HostClock::now() + shutdown_wait_);
    close(process_);
    close(from_console_);
    remove_directory();
}

void BoardProcess::remove_directory() {
    unlink(path(kProbeSocket).c_str());
    unlink(path(kErrorsFile).c_str());
    rmdir(directory_.c_str());
}

void BoardProcess::wait_until_serving(HostClock::time_point deadline) {
    for (;;) {
        if (probe_.connected() || probe_.connect(path(kProbeSocket))) {
            std::optional<std::string> baud = probe_.request("uart 0 baud", deadline);
            if (baud && at_console_rate(*baud)) return;
        }
        // The pause doubles as a look at the process: one that has ended says why.
        HostClock::time_point look_until = std::min(deadline, HostClock::now() + kStartingLookPause);
        if (wait_readable(&process_, 1, look_until) == 0) throw_ended(std::string());
        if (HostClock::now() >= deadline) throw ClientError(name_ + " did not get ready to take commands in time");
    }
}

std::string BoardProcess::probe_path() const { return path(kProbeSocket); }

std::string BoardProcess::probe(const std::string& request, HostClock::time_point deadline) {
    if (!probe_.connected()) probe_.connect(path(kProbeSocket));
    std::optional<std::string> answer = probe_.request(request, deadline);
    if (!answer) throw ClientError("no probe answer from " + name_ + " to '" + request + "'");
    return *answer;
}

void BoardProcess::close_input() {
    if (to_console_ < 0) return;
    close(to_console_);
    to_console_ = -1;
}

bool BoardProcess::wait_for_end(HostClock::time_point deadline) {
    if (ended_) return ended_by_itself_;
    // The console is read meanwhile: a board blocked on a full pipe would never end.
    int watched[] = {process_, from_console_};
    int ready = -1;
    while (!console_ended_ && (ready = wait_readable(watched, 2, deadline)) == 1) {
        std::optional<std::string> bytes = read_now(from_console_);
        if (bytes) kept_ += *bytes;
        else console_ended_ = true;
    }
    if (console_ended_) ready = wait_readable(&process_, 1, deadline);
    ended_by_itself_ = ready == 0;
    if (!ended_by_itself_) kill(-pid_, SIGKILL);
    waitpid(pid_, &wait_status_, 0);
    ended_ = true;
    // What it wrote just before it ended.
    while (!console_ended_) {
        std::optional<std::string> bytes = read_now(from_console_);
        if (!bytes) console_ended_ = true;
        else if (bytes->empty()) break;
        else kept_ += *bytes;
    }
    return ended_by_itself_;
}

int BoardProcess::exit_status() const {
    return WIFEXITED(wait_status_) ? WEXITSTATUS(wait_status_) : 128 + WTERMSIG(wait_status_);
}

std::string BoardProcess::diagnostics() const {
    std::ifstream file(path(kErrorsFile), std::ios::binary | std::ios::ate);
    std::streamoff size = file.tellg();
    if (size <= 0) return std::string();
    file.seekg(std::max<std::streamoff>(0, size - kDiagnosticsKept));
    std::string tail(static_cast<std::size_t>(std::min(size, kDiagnosticsKept)), '\0');
    file.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    tail.resize(static_cast<std::size_t>(file.gcount()));
    return tail;
}

bool BoardProcess::send(std::string_view bytes, HostClock::time_point deadline) {
    if (to_console_ < 0) throw ClientError("the console input of " + name_ + " is closed");
    SigpipeBlocked blocked;
    bool failed = false;
    if (write_all(to_console_, bytes, deadline, &failed)) return true;
    if (failed && errno == EPIPE) throw_ended(std::string());
    if (failed) throw ClientError("cannot write to " + name_ + ": " + std::strerror(errno));
    return false;
}

std::optional<std::string> BoardProcess::receive(HostClock::time_point deadline) {
    if (!kept_.empty()) return std::exchange(kept_, std::string());
    while (!console_ended_) {
        if (wait_readable(&from_console_, 1, deadline) < 0) return std::string();
        std::optional<std::string> bytes = read_now(from_console_);
        if (!bytes) console_ended_ = true;
        else if (!bytes->empty()) return bytes;
    }
    return std::nullopt;
}

std::optional<std::string> BoardProcess::receive_ready() {
    if (!kept_.empty()) return std::exchange(kept_, std::string());
    if (console_ended_) return std::nullopt;
    std::optional<std::string> bytes = read_now(from_console_);
    if (!bytes) console_ended_ = true;
    return bytes;
}

void BoardProcess::discard_pending() {
    kept_.clear();
    // Bounded: a child that never stops writing would keep this loop going; what it sends
    // later meets the framing's own limits.
    std::size_t dropped = 0;
    while (!console_ended_ && dropped < kDiscardLimit) {
        std::optional<std::string> bytes = read_now(from_console_);
        if (!bytes) console_ended_ = true;
        else if (bytes->empty()) break;
        else dropped += bytes->size();
    }
}

void BoardProcess::throw_ended(const std::string& sent) {
    // A board that stops answering but goes on running is ended here: nothing can reach it.
    std::string how = name_ + (wait_for_end(HostClock::now() + shutdown_wait_) ? " stopped (" : " closed its console (");
    if (WIFEXITED(wait_status_)) how += "status " + std::to_string(WEXITSTATUS(wait_status_));
    else how += std::string("killed by ") + strsignal(WTERMSIG(wait_status_));
    how += ")";
    // After a fatal stop the console carries the message; an engine that gives up says why
    // on its standard error.
    if (!sent.empty()) throw BoardStopped("board stopped: " + sent + " (" + how + ")", sent);
    std::string reason = last_line(diagnostics());
    throw BoardStopped(reason.empty() ? how : how + ": " + reason, sent);
}

}  // namespace kestrevane
