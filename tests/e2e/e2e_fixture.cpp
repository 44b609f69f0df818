/*
 * Runs one engine process per TestBoard and turns what goes wrong with it into recorded test
 * failures. start() must succeed before anything else is called, since the other methods use
 * process_ unchecked. Console bytes collect in output_, which answer() and unread_output() consume
 * and wait_for_output() only searches; probe requests bypass that buffer. ClientError is caught
 * where the board is started, written to or probed, so there a broken board yields a failure and a
 * fallback value.
 */
#include "tests/e2e/e2e_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "tools/client/ClientError.h"

namespace kestrevane::testing {

const char kNoAnswer[] = "<no answer>";

namespace {

// Far beyond what any case needs, even for the emulator on a loaded machine.
constexpr std::chrono::seconds kTimeLimit{30};
// Once a test is over nothing more is learnt from its board: it is ended at once.
constexpr HostClock::duration kNoShutdownWait = HostClock::duration::zero();

const char kBanner[] = "Kestrevane mode|wait for command";
// What the probe's display shows on a board started without one: nothing.
const char kNoDisplay[] = "|";

// Words are split at whitespace with no quoting, so a path containing a blank would become two
// arguments. An empty variable counts as unset; one holding only blanks gives an empty vector,
// which start() rejects.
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

// Each call starts a fresh allowance. Loops that read the console take it once beforehand, so
// output trickling in cannot extend their wait.
HostClock::time_point limit() { return HostClock::now() + kTimeLimit; }

// "AB  |C " -> "AB|C"
std::string without_trailing_blanks(const std::string& lcd) {
    std::string lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = lcd.find('|', start);
        std::string line = lcd.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        // For a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole line is erased: "  |  " becomes "|", the value of kNoDisplay.
        line.erase(line.find_last_not_of(' ') + 1);
        lines += line;
        if (bar == std::string::npos) {
            return lines;
        }
        lines += '|';
        start = bar + 1;
    }
}

}  // namespace

bool TestBoard::start(const std::vector<std::string>& extra_options) {
    const std::vector<std::string> command = engine_command();
    if (command.empty()) {
        ADD_FAILURE() << "KESTREVANE_ENGINE names no engine";
        return false;
    }
    // Words after the program, such as an image path, stay ahead of the options added here.
    std::vector<std::string> arguments(command.begin() + 1, command.end());
    arguments.insert(arguments.end(), {"--clock", "virtual"});
    arguments.insert(arguments.end(), extra_options.begin(), extra_options.end());
    try {
        // Assigned before the wait, so that a board failing to get ready can still be asked for
        // its standard error; if construction itself throws, process_ is still null and the
        // handler leaves that text empty.
        process_ = std::make_unique<BoardProcess>(command[0], arguments, kNoShutdownWait);
        process_->wait_until_serving(limit());
    } catch (const ClientError& error) {
        ADD_FAILURE() << "the board did not get ready: " << error.what()
                      << "; standard error: " << (process_ ? errors() : std::string());
        return false;
    }
    const bool bare = std::find(extra_options.begin(), extra_options.end(), "--no-display") != extra_options.end();
    const std::string shown = display();
    if (shown != (bare ? kNoDisplay : kBanner)) {
        ADD_FAILURE() << "the display shows '" << shown << "' instead of " << (bare ? "nothing" : "the banner");
        return false;
    }
    return true;
}

void TestBoard::send(const std::string& line) { send_raw(line + "\n"); }

void TestBoard::send_raw(const std::string& bytes) {
    try {
        if (!process_->send(bytes, limit())) {
            ADD_FAILURE() << "the board took no input in time";
        }
    } catch (const ClientError& error) {
        ADD_FAILURE() << "cannot write to the board: " << error.what();
    }
}

void TestBoard::close_input() { process_->close_input(); }

const char* TestBoard::read_output(HostClock::time_point deadline) {
    const std::optional<std::string> bytes = process_->receive(deadline);
    // No value means the stream has ended, while an empty string means the deadline passed first.
    if (!bytes) {
        return "the console ended";
    }
    if (bytes->empty()) {
        return "nothing came in time";
    }
    output_ += *bytes;
    return nullptr;
}

std::string TestBoard::answer() {
    const HostClock::time_point deadline = limit();
    for (;;) {
        // The buffer is searched before reading, because one read may bring several lines:
        // "led\n\n" gives "led" now and "" on the next call, even if the console has ended since.
        const std::size_t end = output_.find('\n');
        if (end != std::string::npos) {
            std::string line = output_.substr(0, end);
            output_.erase(0, end + 1);
            return line;
        }
        if (const char* failure = read_output(deadline)) {
            ADD_FAILURE() << "no answer: " << failure << "; unread output: '" << output_
                          << "'; standard error: " << errors();
            return kNoAnswer;
        }
    }
}

bool TestBoard::wait_for_output(const std::string& text) {
    const HostClock::time_point deadline = limit();
    while (output_.find(text) == std::string::npos) {
        if (const char* failure = read_output(deadline)) {
            ADD_FAILURE() << "the console did not send '" << text << "': " << failure
                          << "; unread output: '" << output_ << "'";
            return false;
        }
    }
    return true;
}

std::string TestBoard::unread_output() {
    // A deadline of now takes only what is already there; the loop stops at the first read that
    // brings nothing or finds the end.
    while (read_output(HostClock::now()) == nullptr) {
    }
    return std::exchange(output_, std::string());
}

std::string TestBoard::errors() const { return process_->diagnostics(); }

bool TestBoard::wait_for_state(const std::string& state) {
    const HostClock::time_point deadline = limit();
    std::string last;
    while ((last = probe("state")) != state) {
        // A failed probe ends the polling at once, since repeating it would only pile up failures.
        if (HostClock::now() > deadline || last == kNoAnswer) {
            ADD_FAILURE() << "the state never became '" << state << "'; last '" << last << "'";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string TestBoard::probe(const std::string& request) {
    try {
        return process_->probe(request, limit());
    } catch (const ClientError& error) {
        ADD_FAILURE() << error.what() << "; standard error: " << errors();
        return kNoAnswer;
    }
}

// A failed probe's kNoAnswer has no bar or trailing blank, so it passes through unchanged.
std::string TestBoard::display() { return without_trailing_blanks(probe("lcd")); }

int TestBoard::exit_status() {
    if (!process_->wait_for_end(limit())) {
        ADD_FAILURE() << "the board did not end in time";
    }
    return process_->exit_status();
}

}  // namespace kestrevane::testing
