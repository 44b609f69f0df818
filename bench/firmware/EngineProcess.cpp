/*
 * Starts an engine as a child process and trades console lines with it over two pipes. The
 * constructor forks, connects to the child's probe socket and polls it until the board is ready;
 * failure shows only in `error`, so check that before the first exchange. Console and probe share
 * the same blocking line helpers.
 */
#include "bench/firmware/EngineProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "bench/firmware/readiness.h"

namespace bench {
namespace {

constexpr auto kStartPoll = std::chrono::milliseconds(10);
constexpr int kStartPolls = 3000;

// A pipe or socket may take only part of the text, so each pass resumes at `done`.
bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// One line from `fd` into `line`, keeping what follows it in `pending`.
bool read_line(int fd, std::string& pending, std::string& line) {
    for (;;) {
        const std::size_t end = pending.find('\n');
        // With "a\nb" pending, `line` becomes "a" and "b" stays for the next call.
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return true;
        }
        char chunk[4096];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) {
            return false;
        }
        pending.append(chunk, static_cast<std::size_t>(got));
    }
}

int connect_unix(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte less than the array is copied, so the zeroed struct keeps its terminator.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return fd;
    }
    // Refusal is normal until the child listens; each try uses a fresh socket.
    close(fd);
    return -1;
}

}  // namespace

EngineProcess::EngineProcess(std::vector<std::string> command, std::string& error) {
    char directory[] = "/tmp/kestrevane-bench-XXXXXX";
    if (mkdtemp(directory) == nullptr) {
        error = "no temporary folder for the probe";
        return;
    }
    probe_path_ = std::string(directory) + "/probe.sock";
    // The option goes straight after the program name, so `command` must not be empty.
    command.insert(command.begin() + 1, {"--probe", probe_path_});
    int to_board[2];
    int from_board[2];
    if (pipe(to_board) != 0 || pipe(from_board) != 0) {
        error = "no pipes for the console";
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(to_board[0], STDIN_FILENO);
        dup2(from_board[1], STDOUT_FILENO);
        // Were the child to keep its copy of to_board[1], its own standard input would never reach
        // end of file.
        for (int fd : {to_board[0], to_board[1], from_board[0], from_board[1]}) {
            close(fd);
        }
        std::vector<char*> argv;
        for (std::string& argument : command) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails; _exit skips the exit handlers and stdio buffers copied from
        // the parent.
        _exit(127);
    }
    close(to_board[0]);
    // With the parent's write end closed, read returns 0 once the child is gone, instead of
    // blocking.
    close(from_board[1]);
    console_in_ = to_board[1];
    console_out_ = from_board[0];
    // 3000 polls of 10 ms give about 30 s to connect; readiness then gets as many polls of its
    // own.
    for (int poll = 0; poll < kStartPolls && probe_ < 0; ++poll) {
        std::this_thread::sleep_for(kStartPoll);
        probe_ = connect_unix(probe_path_);
    }
    for (int poll = 0; probe_ >= 0 && poll < kStartPolls; ++poll) {
        if (ready_for_commands(probe("lcd"), probe("uart 0 baud"))) {
            return;
        }
        std::this_thread::sleep_for(kStartPoll);
    }
    error = "the board did not come up: " + command[0];
}

EngineProcess::~EngineProcess() {
    for (int fd : {console_in_, console_out_, probe_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    // Without a child pid_ is -1, which kill would take as every process it may signal. waitpid
    // then reaps the child, however long it takes to end.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (!probe_path_.empty()) {
        unlink(probe_path_.c_str());
        // rmdir removes only an empty folder, hence the socket first.
        rmdir(probe_path_.substr(0, probe_path_.rfind('/')).c_str());
    }
}

bool EngineProcess::exchange(const std::string& line, std::string& answer) {
    return write_all(console_in_, line + "\n") && read_line(console_out_, pending_, answer);
}

std::string EngineProcess::probe(const std::string& request) {
    std::string answer;
    std::string rest;
    if (!write_all(probe_, request + "\n") || !read_line(probe_, rest, answer)) {
        return "error: probe closed";
    }
    return answer;
}

}  // namespace bench
