#include "tests/soak/EngineRun.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <thread>

#include "tools/client/ClientError.h"
#include "tools/client/Console.h"

namespace soak {
namespace {

using kestrevane::HostClock;

// A board given up is ended after this; one that stopped has already ended.
constexpr std::chrono::seconds kShutdownWait{5};
// How long the console may be silent before the board is asked whether it has settled.
constexpr std::chrono::milliseconds kSilence{2};
// A board settles a moment after its last answer has gone out: it is asked again at once a few
// times before the console is given a silence to wait out.
constexpr int kQuickLooks = 8;
// A fresh board at rest: the firmware waits for the console's first line.
constexpr char kFirstWait[] = "waiting uart 0";
constexpr std::chrono::microseconds kStartingLook{200};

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

std::unique_ptr<kestrevane::BoardProcess> EngineRun::started_board() const {
    std::vector<std::string> arguments(command_.begin() + 1, command_.end());
    // The lines go out pipelined, far more than the receive FIFO holds ahead of an answer:
    // the far end waits for room.
    arguments.insert(arguments.end(), {"--clock", "virtual", "--flow-control"});
    try {
        const HostClock::time_point deadline = HostClock::now() + limit_;
        auto board = std::make_unique<kestrevane::BoardProcess>(command_[0], arguments, kShutdownWait);
        board->wait_until_serving(deadline);
        // Serving means the console's rate is set; the firmware reaches its first wait for a
        // line a moment later (kestrevane-emu still translates that code then). A board handed
        // out before would be read as "running" by whoever asks first.
        while (board->probe("state", deadline) != kFirstWait) {
            if (HostClock::now() >= deadline) throw RunFailure(name_ + ": never waited for its first line");
            std::this_thread::sleep_for(kStartingLook);
        }
        return board;
    } catch (const kestrevane::ClientError& error) {
        throw RunFailure(name_ + ": " + error.what());
    }
}

void EngineRun::restart() {
    if (touched_) start();
}

void EngineRun::start() {
    process_.reset();  // the board before, if any: its probe directory goes with it
    process_ = spare_.valid() ? spare_.get() : started_board();
    spare_ = std::async(std::launch::async, [this] { return started_board(); });
    received_.clear();
    touched_ = false;
    typed_ = 0;
    received_total_ = 0;
}

void EngineRun::take_lines(std::vector<std::string>& answers, std::size_t count) {
    std::size_t end;
    while (answers.size() < count && (end = received_.find('\n')) != std::string::npos) {
        answers.push_back(received_.substr(0, end));
        received_.erase(0, end + 1);
    }
}

void EngineRun::take_ready() {
    std::optional<std::string> bytes = process_->receive_ready();
    if (!bytes) process_->throw_ended(received_);
    got(*bytes);
}

void EngineRun::got(const std::string& bytes) {
    received_ += bytes;
    received_total_ += bytes.size();
}

// At rest: all that was typed has reached the chip (asked first, so that a wait seen after it
// is not one from before the typing got there), the firmware waits for input or blinks, and
// all it sent is here (asked last: a waiting firmware sends nothing more).
std::string EngineRun::settled_state() {
    std::string arrived;
    std::string state;
    std::string transmitted;
    try {
        arrived = read("uart 0 arrived");
        state = read("state");
        transmitted = read("uart 0 transmitted");
    } catch (const RunFailure&) {
        // A board whose probe has gone has stopped: its last words are still on their way.
        const HostClock::time_point give_up = HostClock::now() + kShutdownWait;
        std::optional<std::string> bytes;
        while ((bytes = process_->receive(give_up)) && !bytes->empty()) got(*bytes);
        process_->throw_ended(received_);
    }
    take_ready();
    if (transmitted != std::to_string(received_total_)) return "";
    if (state == "blinking") return state;
    if (state.rfind("waiting uart ", 0) == 0 && arrived == std::to_string(typed_)) return state;
    return "";
}

void EngineRun::settle(std::vector<std::string>& answers, HostClock::time_point deadline, const std::string& line) {
    for (int look = 1;; ++look) {
        take_ready();
        if (!settled_state().empty()) break;
        if (look < kQuickLooks) continue;
        std::optional<std::string> bytes = process_->receive(std::min(deadline, HostClock::now() + kSilence));
        if (!bytes) process_->throw_ended(received_);
        got(*bytes);
        if (bytes->empty() && HostClock::now() >= deadline) throw RunFailure(name_ + ": never at rest after: " + line);
    }
    take_ready();
    if (received_.empty()) return;
    out_of_step_ = true;
    take_lines(answers, std::numeric_limits<std::size_t>::max());
    if (!received_.empty()) answers.push_back(std::exchange(received_, std::string()));
}

std::vector<std::string> EngineRun::type(const std::string& line) {
    const std::size_t expected = (line.size() + 1 + kestrevane::kLinePieceLength - 1) / kestrevane::kLinePieceLength;
    const HostClock::time_point deadline = HostClock::now() + limit_;
    std::vector<std::string> answers;
    out_of_step_ = false;
    bool answered = false;
    try {
        touched_ = true;
        if (!process_->send(line + "\n", deadline)) throw RunFailure(name_ + ": took no input in time: " + line);
        typed_ += line.size() + 1;
        for (;;) {
            take_lines(answers, expected);
            if (answers.size() == expected) break;
            std::optional<std::string> bytes = process_->receive(std::min(deadline, HostClock::now() + kSilence));
            if (!bytes) process_->throw_ended(received_);
            got(*bytes);
            if (!bytes->empty()) continue;
            if (HostClock::now() >= deadline) throw RunFailure(name_ + ": no answer in time to: " + line);
            const std::string state = settled_state();
            if (state.empty()) continue;
            // At rest: what it sent before is here now, and nothing more is coming.
            take_ready();
            take_lines(answers, expected);
            if (answers.size() == expected) break;
            if (!received_.empty()) answers.push_back(std::exchange(received_, std::string()));
            answers.push_back("<" + state + ">");
            return answers;
        }
        answered = true;
        settle(answers, deadline, line);
    } catch (const kestrevane::BoardStopped& stopped) {
        // The board stopped: its last words, then a fresh board. After all its answers, a stop
        // means the line got more than its answers (an answer line too many hid it).
        out_of_step_ = out_of_step_ || answered;
        answers.push_back(received_);
        answers.push_back("<stopped: " + stop_reason(stopped.what()) + ">");
        ++restarts_;
        start();
    }
    return answers;
}

std::string EngineRun::probe(const std::string& request) {
    touched_ = true;
    return read(request);
}

std::string EngineRun::read(const std::string& reading) {
    try {
        return process_->probe(reading, HostClock::now() + limit_);
    } catch (const kestrevane::ClientError& error) {
        throw RunFailure(name_ + ": " + error.what());
    }
}

}  // namespace soak
