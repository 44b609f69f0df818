#include "tests/soak/EngineRun.h"

#include <sstream>

#include "tools/client/ClientError.h"
#include "tools/client/Console.h"

namespace soak {
namespace {

using kestrevane::HostClock;

// A board given up is ended after this; one that stopped has already ended.
constexpr std::chrono::seconds kShutdownWait{5};

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> found;
    for (std::string word; in >> word;) found.push_back(word);
    return found;
}

// "board stopped: MESSAGE (name stopped (status 1))" gives "status 1": the innermost brackets.
std::string stop_reason(const std::string& what) {
    const std::size_t open = what.rfind('(');
    const std::size_t close_at = what.find(')', open);
    return open == std::string::npos || close_at == std::string::npos ? what : what.substr(open + 1, close_at - open - 1);
}

}  // namespace

EngineRun::EngineRun(const std::string& command, std::chrono::seconds limit) : command_(words(command)), limit_(limit) {
    if (command_.empty()) throw RunFailure("no engine given");
    name_ = command_[0].substr(command_[0].rfind('/') + 1);
    start();
}

void EngineRun::start() {
    std::vector<std::string> arguments(command_.begin() + 1, command_.end());
    arguments.insert(arguments.end(), {"--clock", "virtual"});
    process_.reset();  // the board before, if any: its probe directory goes with it
    process_ = std::make_unique<kestrevane::BoardProcess>(command_[0], arguments, kShutdownWait);
    try {
        process_->wait_until_serving(HostClock::now() + limit_);
    } catch (const kestrevane::ClientError& error) {
        throw RunFailure(name_ + ": " + error.what());
    }
    received_.clear();
}

std::vector<std::string> EngineRun::type(const std::string& line) {
    const std::size_t expected = (line.size() + 1 + kestrevane::kLinePieceLength - 1) / kestrevane::kLinePieceLength;
    const HostClock::time_point deadline = HostClock::now() + limit_;
    std::vector<std::string> answers;
    try {
        if (!process_->send(line + "\n", deadline)) throw RunFailure(name_ + ": took no input in time: " + line);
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
        ++restarts_;
        start();
    }
    return answers;
}

std::string EngineRun::probe(const std::string& request) {
    try {
        return process_->probe(request, HostClock::now() + limit_);
    } catch (const kestrevane::ClientError& error) {
        throw RunFailure(name_ + ": " + error.what());
    }
}

}  // namespace soak
