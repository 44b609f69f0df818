#include "tools/client/Client.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "tools/client/BoardProcess.h"
#include "tools/client/ImageClasses.h"
#include "tools/client/SerialPort.h"
#include "tools/client/TcpPort.h"
#include "tools/client/Text.h"

namespace kestrevane {
namespace {

std::string seconds_text(std::chrono::duration<double> timeout) {
    std::ostringstream text;
    text << timeout.count();
    return text.str();
}

}  // namespace

void Client::check_line(const std::string& line) {
    if (line.find('\n') != std::string::npos) {
        throw ClientError("a command line cannot hold a line feed");
    }
    if (line.size() > kMaxLineLength) {
        throw ClientError("the line has " + std::to_string(line.size()) + " characters; the board takes at most " +
                          std::to_string(kMaxLineLength) + " in one command");
    }
}

Client Client::open_port(const std::string& device, const ClientOptions& options) {
    if (TcpPort::names(device)) {
        const auto deadline = HostClock::now() + std::chrono::duration_cast<HostClock::duration>(options.timeout);
        return Client(std::make_unique<TcpPort>(device, deadline), options);
    }
    return Client(std::make_unique<SerialPort>(device, options.baud), options);
}

Client Client::start_board(const std::string& engine, const std::vector<std::string>& arguments,
                           const ClientOptions& options) {
    auto wait = std::chrono::duration_cast<HostClock::duration>(options.timeout);
    auto board = std::make_unique<BoardProcess>(engine, arguments, wait);
    board->wait_until_serving(HostClock::now() + wait);
    return Client(std::move(board), options);
}

Client::Client(std::unique_ptr<Transport> transport, const ClientOptions& options)
    : transport_(std::move(transport)), options_(options) {
    call("");
}

std::string Client::call(const std::string& line) {
    check_line(line);
    if (unanswered_ > 0) resynchronise();
    // In step, nothing is waiting here; anything that is, is noise.
    transport_->discard_pending();
    received_.clear();
    HostClock::time_point deadline = HostClock::now() + std::chrono::duration_cast<HostClock::duration>(options_.timeout);
    if (!transport_->send(line + "\n", deadline)) throw_no_answer();
    unanswered_ = 1;
    return read_answer(deadline);
}

void Client::resynchronise() {
    // An earlier line was not answered in time, or its wait was given up: its answer may still
    // come. A marker line goes after it, once, and every answer up to the marker's is dropped,
    // so that the next answer read is the next line's. The earlier line may have been the
    // marker itself: only the marker's own answer, the last one awaited, counts.
    HostClock::time_point deadline = HostClock::now() + std::chrono::duration_cast<HostClock::duration>(options_.timeout);
    if (!marker_sent_) {
        marker_sent_ = true;
        ++unanswered_;
        if (!transport_->send(std::string(kMarkerLine) + "\n", deadline)) throw_still_busy();
    }
    for (;;) {
        const int awaited = unanswered_;
        std::string answer;
        try {
            answer = read_answer(deadline);
        } catch (const NoAnswer&) {
            unanswered_ = awaited;
            throw_still_busy();
        }
        if (awaited <= 1) {
            marker_sent_ = false;
            if (answer == kMarkerAnswer) return;
            // More answers than lines: this is no board in step with us. Reading on for the
            // marker's answer would let such a device keep the call reading; the next call
            // sends a fresh marker instead.
            unanswered_ = 1;
            throw_out_of_step(answer);
        }
        unanswered_ = awaited - 1;
    }
}

void Client::throw_out_of_step(const std::string& answer) const {
    throw ClientError("the device on " + port_name() + " answered more lines than it was sent ('" +
                      terminal_safe(answer) + "' where the answer to " + kMarkerLine + " was due): not in step");
}

void Client::throw_still_busy() const {
    throw NoAnswer("the board on " + port_name() + " is still busy with an earlier line: no answer to it, nor to the line "
                   "sent after it to find the conversation's step, within " + seconds_text(options_.timeout) + " s");
}

std::string Client::read_answer(HostClock::time_point deadline) {
    for (;;) {
        std::size_t end = received_.find('\n');
        if (end != std::string::npos) {
            std::string answer = received_.substr(0, end);
            received_.erase(0, end + 1);
            unanswered_ = 0;
            if (!is_text(answer)) throw_not_text();
            if (answer.size() > kMaxAnswerLength) throw_too_long();
            return answer;
        }
        if (received_.size() > kMaxAnswerLength) {
            if (!is_text(received_)) throw_not_text();
            throw_too_long();
        }
        // A device that never stops sending must not hold the call past its deadline.
        std::optional<std::string> bytes;
        if (HostClock::now() < deadline) bytes = transport_->receive(deadline);
        else bytes = std::string();
        if (!bytes) transport_->throw_ended(received_);
        if (bytes->empty()) {
            if (!is_text(received_)) throw_not_text();
            // Only a fatal stop leaves a line unfinished: its message has no line end.
            if (!received_.empty()) {
                throw BoardStopped("board stopped: " + received_ + " (no line end, and nothing more within " +
                                       seconds_text(options_.timeout) + " s)",
                                   received_);
            }
            throw_no_answer();
        }
        received_ += *bytes;
    }
}

void Client::throw_no_answer() const {
    throw NoAnswer("no answer from " + port_name() + " within " + seconds_text(options_.timeout) +
                   " s (the board may still be busy with the line" + transport_->why_no_answer() + ")");
}

void Client::throw_not_text() const {
    throw ClientError("the answer from " + port_name() + " is not text: most likely a baud-rate mismatch (this end runs at " +
                      std::to_string(options_.baud) +
                      " baud; after a fatal stop or a new Serial on USBTX/USBRX the board sends at 9600)");
}

void Client::throw_too_long() const {
    throw ClientError("the answer from " + port_name() + " is longer than the board's " + std::to_string(kMaxAnswerLength) +
                      " characters: not a Kestrevane board?");
}

std::vector<std::string> Client::classes() {
    // The full listing is the objects, then the classes; a name may hold blanks, so the
    // objects' own listing is cut off as a whole rather than counted word by word.
    const std::string objects = call("/Base/objects");
    std::string everything = call("");
    if (everything == objects) everything.clear();  // the objects alone filled the answer
    else if (!objects.empty() && everything.compare(0, objects.size() + 1, objects + " ") == 0) {
        everything.erase(0, objects.size() + 1);
    }
    std::vector<std::string> classes = split_listing(everything);
    if (!classes.empty() && classes.back() == "Base") return classes;
    // Objects crowded the last classes out of the answer's 255 characters: a class answers
    // its own listing (only "new", or "clear objects" for Base), which is never cut.
    for (std::string_view candidate : kImageClasses) {
        const std::string name(candidate);
        if (std::find(classes.begin(), classes.end(), name) != classes.end()) continue;
        const std::string functions = call("/" + name);
        if (functions == "new" || (name == "Base" && functions == "clear objects")) classes.push_back(name);
    }
    return classes;
}

std::string Client::probe(const std::string& request) {
    return transport_->probe(request, HostClock::now() + std::chrono::duration_cast<HostClock::duration>(options_.timeout));
}

std::vector<std::string> Client::objects() { return split_listing(call("/Base/objects")); }

std::vector<std::string> Client::methods(const std::string& name) {
    if (name.empty() || name.find_first_of("/ \r\n") != std::string::npos) {
        throw std::invalid_argument("not a command word: \"" + name + "\"");
    }
    return split_listing(call("/" + name));
}

}  // namespace kestrevane
