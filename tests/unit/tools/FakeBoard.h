#ifndef KESTREVANE_TESTS_UNIT_TOOLS_FAKEBOARD_H
#define KESTREVANE_TESTS_UNIT_TOOLS_FAKEBOARD_H

// A transport whose far end is a function from a command line to the bytes sent back, in the
// pieces they arrive in. Nothing waits: an empty queue is a deadline that has passed.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/client/ClientError.h"
#include "tools/client/Transport.h"

namespace kestrevane::testing {

class FakeBoard : public Transport {
public:
    using Reply = std::function<std::vector<std::string>(const std::string& line)>;

    struct Log {
        std::vector<std::string> lines;  // every line sent, without its line feed
        int discards = 0;
    };

    FakeBoard(Reply reply, std::shared_ptr<Log> log) : reply_(std::move(reply)), log_(std::move(log)) {}

    const std::string& name() const override { return name_; }

    bool send(std::string_view bytes, HostClock::time_point) override {
        unsent_ += bytes;
        for (std::size_t end; (end = unsent_.find('\n')) != std::string::npos; unsent_.erase(0, end + 1)) {
            std::string line = unsent_.substr(0, end);
            log_->lines.push_back(line);
            for (std::string& piece : reply_(line)) {
                if (piece == kGone) gone_ = true;
                else pieces_.push_back(piece);
            }
        }
        return true;
    }

    std::optional<std::string> receive(HostClock::time_point) override {
        if (pieces_.empty()) {
            if (gone_) return std::nullopt;
            return std::string();
        }
        std::string piece = pieces_.front();
        pieces_.pop_front();
        return piece;
    }

    void discard_pending() override {
        ++log_->discards;
        pieces_.clear();
    }

    [[noreturn]] void throw_ended(const std::string& sent) override { throw BoardStopped("fake stopped", sent); }

    // A reply piece that makes the far end go away after the pieces before it.
    static constexpr const char* kGone = "\x01gone";

private:
    Reply reply_;
    std::shared_ptr<Log> log_;
    std::string name_ = "fake";
    std::string unsent_;
    std::deque<std::string> pieces_;
    bool gone_ = false;
};

// A board with fixed answers per line; other lines answer the empty line. The lone line feed
// of the connect answers with `listing`.
inline FakeBoard::Reply answers(std::map<std::string, std::string> table, std::string listing) {
    table.emplace("", listing);
    return [table](const std::string& line) -> std::vector<std::string> {
        auto found = table.find(line);
        return {(found == table.end() ? std::string() : found->second) + "\n"};
    };
}

}  // namespace kestrevane::testing

#endif
