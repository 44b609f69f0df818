#include "tests/soak/EngineRun.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "tools/client/ClientError.h"

namespace soak {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kLinePiece = 255;  // what the command loop reads at most at once
constexpr double kConsoleBaud = 115200.0;

// The divisors give a rate close to, not exactly, 115200.
bool at_console_rate(const std::string& baud) {
    const double rate = std::strtod(baud.c_str(), nullptr);
    return rate > kConsoleBaud * 0.995 && rate < kConsoleBaud * 1.005;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> found;
    for (std::string word; in >> word;) found.push_back(word);
    return found;
}

int connect_probe(const std::string& path, Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    while (Clock::now() < deadline) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// "name stopped (status 1): ..." gives "status 1".
std::string stop_reason(const std::string& what) {
    const std::size_t open = what.find('(');
    const std::size_t close_at = what.find(')', open);
    return open == std::string::npos || close_at == std::string::npos ? what : what.substr(open + 1, close_at - open - 1);
}

}  // namespace

EngineRun::EngineRun(const std::string& command, std::chrono::seconds limit) : command_(words(command)), limit_(limit) {
    if (command_.empty()) throw RunFailure("no engine given");
    name_ = command_[0].substr(command_[0].rfind('/') + 1);
    char directory[] = "/tmp/kestrevane-soak-XXXXXX";
    if (mkdtemp(directory) == nullptr) throw RunFailure("cannot make a directory for the probe");
    directory_ = directory;
    start();
}

EngineRun::~EngineRun() {
    stop();
    rmdir(directory_.c_str());
}

void EngineRun::start() {
    const std::string socket_path = directory_ + "/probe.sock";
    unlink(socket_path.c_str());
    std::vector<std::string> arguments(command_.begin() + 1, command_.end());
    for (const char* option : {"--clock", "virtual", "--probe"}) arguments.push_back(option);
    arguments.push_back(socket_path);
    process_ = std::make_unique<kestrevane::BoardProcess>(command_[0], arguments, std::chrono::seconds(5));
    const Clock::time_point deadline = Clock::now() + limit_;
    probe_fd_ = connect_probe(socket_path, deadline);
    if (probe_fd_ < 0) throw RunFailure(name_ + ": the probe port never opened");
    // Lines typed before the console runs at its rate would be taken at 9600 baud.
    while (!at_console_rate(probe("uart 0 baud"))) {
        if (Clock::now() > deadline) throw RunFailure(name_ + ": the console never reached its rate");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    received_.clear();
}

void EngineRun::stop() {
    if (probe_fd_ >= 0) close(probe_fd_);
    probe_fd_ = -1;
    process_.reset();
    unlink((directory_ + "/probe.sock").c_str());
}

std::vector<std::string> EngineRun::type(const std::string& line) {
    const std::size_t expected = (line.size() + 1 + kLinePiece - 1) / kLinePiece;
    const Clock::time_point deadline = Clock::now() + limit_;
    std::vector<std::string> answers;
    try {
        process_->send(line + "\n", deadline);
        while (answers.size() < expected) {
            const std::size_t end = received_.find('\n');
            if (end != std::string::npos) {
                answers.push_back(received_.substr(0, end));
                received_.erase(0, end + 1);
                continue;
            }
            std::optional<std::string> bytes = process_->receive(deadline);
            if (bytes && bytes->empty()) throw RunFailure(name_ + ": no answer in time to: " + line);
            if (!bytes) process_->throw_ended(received_);
            received_ += *bytes;
        }
    } catch (const kestrevane::BoardStopped& stopped) {
        // The board stopped: its last words, then a fresh board.
        answers.push_back(received_);
        answers.push_back("<stopped: " + stop_reason(stopped.what()) + ">");
        stop();
        ++restarts_;
        start();
    }
    return answers;
}

std::string EngineRun::probe(const std::string& request) {
    const std::string text = request + "\n";
    if (write(probe_fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw RunFailure(name_ + ": the probe port closed");
    }
    std::string answer;
    const Clock::time_point deadline = Clock::now() + limit_;
    for (char c = 0; c != '\n';) {
        pollfd wait{probe_fd_, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0 || read(probe_fd_, &c, 1) != 1) {
            throw RunFailure(name_ + ": no probe answer in time to: " + request);
        }
        if (c != '\n') answer += c;
    }
    return answer;
}

}  // namespace soak
