/*
 * Runs the board emulator as a child process for a test and talks to it over two channels: the
 * console through pipes on its standard input and output, and a probe through a Unix socket in a
 * temporary directory. start() comes first and returns true once the probe shows the board ready.
 * Bytes received on each channel collect in a buffer of their own, from which whole lines are cut.
 * Waits for an answer or for the end have a time limit and record a test failure when it runs out.
 * The destructor ends the child and removes its files.
 */
#include "tests/e2e/board_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2e {

// Stands in for a line when answer() or probe() fails; wait_until_probe_answers() also stops on
// it.
const char kNoAnswer[] = "<no answer>";

namespace {

using Clock = std::chrono::steady_clock;

// Far beyond what any case needs, even for the emulator on a loaded machine.
constexpr std::chrono::seconds kTimeLimit{30};
constexpr std::chrono::milliseconds kPollPause{2};

const char kBanner[] = "Kestrevane mode|wait for command";
constexpr double kConsoleBaud = 115200.0;

// Splits at white space with no quoting, so a path containing blanks comes apart. An unset or
// empty variable selects the default; one of blanks alone gives an empty command, which start()
// reports.
std::vector<std::string> engine_command() {
    const char* configured = std::getenv("KESTREVANE_ENGINE");
    std::istringstream words(configured != nullptr && *configured != '\0' ? configured
                                                                           : KV_DEFAULT_ENGINE);
    std::vector<std::string> command;
    for (std::string word; words >> word;) {
        command.push_back(word);
    }
    return command;
}

// Held at 0 once the deadline has passed, because poll() takes a negative time as no limit.
int milliseconds_left(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Follows the shell's convention: exit code 3 gives 3, death by SIGKILL (9) gives 137. The result
// is not negative, so a negative exit_status_ can mean that no end has been seen.
int decode_status(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// "AB  |C " -> "AB|C"
std::string without_trailing_blanks(const std::string& lcd) {
    std::string lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = lcd.find('|', start);
        std::string line = lcd.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        // On a line of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole
        // line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        lines += line;
        if (bar == std::string::npos) {
            return lines;
        }
        lines += '|';
        start = bar + 1;
    }
}

bool is_banner(const std::string& lcd) { return without_trailing_blanks(lcd) == kBanner; }

// The console's divisors give a rate close to, not exactly, 115200.
bool is_console_rate(const std::string& baud) {
    // Text that is no number parses as 0 and fails the test; the accepted band is 114624 to
    // 115776.
    const double rate = std::strtod(baud.c_str(), nullptr);
    return rate > kConsoleBaud * 0.995 && rate < kConsoleBaud * 1.005;
}

}  // namespace

BoardProcess::~BoardProcess() {
    close_input();
    // Only a child not yet reaped is killed: after waitpid() its number may belong to another
    // process. The wait after the kill keeps it from staying a zombie.
    if (pid_ > 0 && exit_status_ < 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    for (int fd : {output_fd_, probe_fd_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (!directory_.empty()) {
        // rmdir() removes only an empty directory, so the files go first.
        unlink((directory_ + "/probe.sock").c_str());
        unlink((directory_ + "/stderr").c_str());
        rmdir(directory_.c_str());
    }
}

bool BoardProcess::start(const std::vector<std::string>& extra_options) {
    std::signal(SIGPIPE, SIG_IGN);  // a board that has ended shows as a failed write instead
    char directory[] = "/tmp/kestrevane-e2e-XXXXXX";
    if (mkdtemp(directory) == nullptr) {
        ADD_FAILURE() << "no temporary directory: " << std::strerror(errno);
        return false;
    }
    // Stored at once, so the destructor removes the directory even if a later step fails.
    directory_ = directory;

    std::vector<std::string> command = engine_command();
    if (command.empty()) {
        ADD_FAILURE() << "KESTREVANE_ENGINE names no engine";
        return false;
    }
    std::vector<std::string> options = {"--clock", "virtual", "--probe", directory_ + "/probe.sock"};
    options.insert(options.end(), extra_options.begin(), extra_options.end());
    // The options go right after the program's name, ahead of any further words of the configured
    // command.
    command.insert(command.begin() + 1, options.begin(), options.end());
    // These pointers lead into the strings of command, which must stay unchanged until execvp();
    // the list has to end in a null pointer.
    std::vector<char*> argv;
    for (std::string& word : command) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    int input[2];
    int output[2];
    // Close-on-exec leaves the child only the copies dup2() makes. If it kept the write end of its
    // own input, close_input() would never give it an end of file.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipes: " << std::strerror(errno);
        return false;
    }
    const std::string errors_path = directory_ + "/stderr";
    pid_ = fork();
    if (pid_ == 0) {
        const int errors_fd = open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        dup2(errors_fd, STDERR_FILENO);
        execvp(argv[0], argv.data());
        // Standard error is the file by now, so this text turns up in errors(). _exit() then skips
        // the exit handlers and stdio buffers inherited from the test process.
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    // The parent gives up the child's ends; with its own copy of output[1] open, read_output()
    // would never see the output end.
    close(input[0]);
    close(output[1]);
    input_fd_ = input[1];
    output_fd_ = output[0];
    if (pid_ < 0) {
        ADD_FAILURE() << "cannot fork: " << std::strerror(errno);
        return false;
    }
    // The order matters: the probe must be connected before it can be asked. The board counts as
    // ready only with the banner on the display and UART 0 at the console's rate.
    return connect_probe() && wait_until_probe_answers("lcd", is_banner) &&
           wait_until_probe_answers("uart 0 baud", is_console_rate);
}

bool BoardProcess::connect_probe() {
    const std::string path = directory_ + "/probe.sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure starts zeroed and its last byte is left alone, so the path stays terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const Clock::time_point deadline = Clock::now() + kTimeLimit;
    while (Clock::now() < deadline) {
        // Checked on each turn, so a board that fails to start is reported at once with its
        // status, not after the full time limit.
        if (!running()) {
            ADD_FAILURE() << "the board ended (status " << exit_status_ << ") before its probe opened; "
                          << "standard error: " << errors();
            return false;
        }
        // A new socket for each try, since the state of one whose connect() failed is unspecified.
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            probe_fd_ = fd;
            return true;
        }
        if (fd >= 0) {
            close(fd);
        }
        std::this_thread::sleep_for(kPollPause);
    }
    ADD_FAILURE() << "the probe port " << path << " did not open; standard error: " << errors();
    return false;
}

bool BoardProcess::wait_until_probe_answers(const std::string& request,
                                            bool (*good)(const std::string&)) {
    const Clock::time_point deadline = Clock::now() + kTimeLimit;
    std::string last;
    while (Clock::now() < deadline) {
        last = probe(request);
        if (good(last)) {
            return true;
        }
        // probe() has already recorded this failure, and asking again would only repeat it.
        if (last == kNoAnswer) {
            return false;
        }
        std::this_thread::sleep_for(kPollPause);
    }
    ADD_FAILURE() << "the board did not get ready: probe '" << request << "' still answers '"
                  << last << "'; standard error: " << errors();
    return false;
}

// A write may take only part of the bytes: if 4 of 10 go out, the next turn starts at byte 4. An
// interrupted call is repeated; other errors are recorded and the rest is dropped.
void BoardProcess::write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            ADD_FAILURE() << "cannot write to the board: " << std::strerror(errno);
            return;
        }
        done += static_cast<std::size_t>(count);
    }
}

void BoardProcess::send(const std::string& line) { send_raw(line + "\n"); }

void BoardProcess::send_raw(const std::string& bytes) { write_all(input_fd_, bytes); }

void BoardProcess::close_input() {
    if (input_fd_ >= 0) {
        close(input_fd_);
        input_fd_ = -1;
    }
}

// False means the output has ended, now or earlier. A timeout returns true with nothing added, so
// callers that loop keep their own deadline.
bool BoardProcess::read_output(int wait_ms) {
    if (output_ended_) {
        return false;
    }
    pollfd ready{output_fd_, POLLIN, 0};
    if (poll(&ready, 1, wait_ms) <= 0) {
        return true;
    }
    char buffer[4096];
    const ssize_t count = read(output_fd_, buffer, sizeof buffer);
    if (count <= 0) {
        // End of file or a real error is final; an interrupted read only means trying again.
        output_ended_ = !(count < 0 && errno == EINTR);
        return !output_ended_;
    }
    output_.append(buffer, static_cast<std::size_t>(count));
    return true;
}

// Takes the first line out of the buffer, without its newline, and leaves what follows for the
// next call. The buffer is searched before reading, so lines already received can still be fetched
// after the console has ended.
std::string BoardProcess::answer() {
    const Clock::time_point deadline = Clock::now() + kTimeLimit;
    for (;;) {
        const std::size_t end = output_.find('\n');
        if (end != std::string::npos) {
            std::string line = output_.substr(0, end);
            output_.erase(0, end + 1);
            return line;
        }
        if (Clock::now() >= deadline || !read_output(milliseconds_left(deadline))) {
            ADD_FAILURE() << (output_ended_ ? "the console ended" : "no answer in time")
                          << "; unread output: '" << output_ << "'; standard error: " << errors();
            return kNoAnswer;
        }
    }
}

// Consumes nothing: the text stays for answer() or unread_output(), and a second wait for the same
// text succeeds at once while it is still there.
bool BoardProcess::wait_for_output(const std::string& text) {
    const Clock::time_point deadline = Clock::now() + kTimeLimit;
    while (output_.find(text) == std::string::npos) {
        if (Clock::now() >= deadline || !read_output(milliseconds_left(deadline))) {
            ADD_FAILURE() << "the console did not send '" << text << "'; unread output: '" << output_
                          << "'";
            return false;
        }
    }
    return true;
}

// Takes what has arrived without waiting, reading until a pass adds nothing.
std::string BoardProcess::unread_output() {
    std::size_t before;
    do {
        before = output_.size();
        read_output(0);
    } while (output_.size() != before);
    return std::move(output_);
}

// Reads the file afresh on each call, so it shows what the board has written so far; a file that
// cannot be opened gives an empty text.
std::string BoardProcess::errors() const {
    std::ifstream file(directory_ + "/stderr");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Sends one request and waits for one line, so requests and answers stay paired as long as each
// request gets a single line back.
std::string BoardProcess::probe(const std::string& request) {
    if (probe_fd_ < 0) {
        ADD_FAILURE() << "the probe port is not open";
        return kNoAnswer;
    }
    write_all(probe_fd_, request + "\n");
    const Clock::time_point deadline = Clock::now() + kTimeLimit;
    for (;;) {
        const std::size_t end = probe_buffer_.find('\n');
        if (end != std::string::npos) {
            std::string line = probe_buffer_.substr(0, end);
            probe_buffer_.erase(0, end + 1);
            return line;
        }
        pollfd ready{probe_fd_, POLLIN, 0};
        char buffer[4096];
        // A timeout, a closed connection and an error all come out as 0 or less and share the
        // failure below.
        const ssize_t count = poll(&ready, 1, milliseconds_left(deadline)) > 0
                                  ? read(probe_fd_, buffer, sizeof buffer)
                                  : 0;
        if (count <= 0) {
            ADD_FAILURE() << "no probe answer to '" << request << "'";
            return kNoAnswer;
        }
        probe_buffer_.append(buffer, static_cast<std::size_t>(count));
    }
}

std::string BoardProcess::display() { return without_trailing_blanks(probe("lcd")); }

// Also collects the exit status: the system hands it out only once, so it is stored here and later
// calls answer from exit_status_ without another waitpid().
bool BoardProcess::running() {
    if (pid_ <= 0 || exit_status_ >= 0) {
        return false;
    }
    int status = 0;
    // With WNOHANG the call returns 0 while the child is still running.
    if (waitpid(pid_, &status, WNOHANG) != pid_) {
        return true;
    }
    exit_status_ = decode_status(status);
    return false;
}

// Waits for the board to end by itself, so a test usually closes the input or sends a final
// command first. One that overruns the limit is killed and reaped here, which normally makes the
// result 137.
int BoardProcess::exit_status() {
    const Clock::time_point deadline = Clock::now() + kTimeLimit;
    while (running()) {
        if (Clock::now() >= deadline) {
            ADD_FAILURE() << "the board did not end in time";
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            exit_status_ = decode_status(status);
            break;
        }
        std::this_thread::sleep_for(kPollPause);
    }
    return exit_status_;
}

}  // namespace e2e
