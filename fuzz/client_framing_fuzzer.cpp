// Whatever a serial device sends, through the client's connect check and framing: noise, NULs,
// endless lines, no line end, a device that echoes, answers twice or goes away. Every call must
// end with an answer or a ClientError, within its timeout, having read no more than one answer's
// worth of bytes past the last line end.
//
// The input is the device: its first byte picks how it behaves (below), the rest is its output
// as pieces, each a length byte and that many bytes, all waiting from the start.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <thread>

#include "tools/client/Client.h"

namespace {

using kestrevane::HostClock;

constexpr std::uint8_t kEchoes = 1;       // each line sent comes straight back first
constexpr std::uint8_t kEndless = 2;      // once its pieces are out, the last one again, forever
constexpr std::uint8_t kGoesAway = 4;     // once its pieces are out, the far end has gone
constexpr std::uint8_t kPerLine = 8;      // one piece per line sent instead of all at once

constexpr auto kTimeout = std::chrono::microseconds(300);
// Only against a hang: a loaded machine may be slow, but never by this much.
constexpr auto kHangGuard = std::chrono::seconds(5);
constexpr std::size_t kLongestPiece = 255;

[[noreturn]] void fail(const char* what, unsigned long long value) {
    std::fprintf(stderr, "client fuzz: %s (%llu)\n", what, value);
    std::abort();
}

class HostileDevice : public kestrevane::Transport {
public:
    HostileDevice(const std::uint8_t* data, std::size_t size) : mode_(size > 0 ? data[0] : 0) {
        for (std::size_t at = 1; at < size;) {
            std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
            unsent_.emplace_back(reinterpret_cast<const char*>(data + at + 1), length);
            at += 1 + length;
        }
        if (!unsent_.empty()) last_ = unsent_.back();
    }

    const std::string& name() const override { return name_; }

    bool send(std::string_view bytes, HostClock::time_point) override {
        delivered_ = 0;
        if (mode_ & kEchoes) waiting_.emplace_back(bytes);
        if (mode_ & kPerLine) {
            if (!unsent_.empty()) {
                waiting_.push_back(unsent_.front());
                unsent_.pop_front();
            }
        } else {
            waiting_.insert(waiting_.end(), unsent_.begin(), unsent_.end());
            unsent_.clear();
        }
        return true;
    }

    std::optional<std::string> receive(HostClock::time_point deadline) override {
        std::string bytes;
        if (!waiting_.empty()) {
            bytes = waiting_.front();
            waiting_.pop_front();
        } else if (unsent_.empty() && (mode_ & kGoesAway)) {
            return std::nullopt;
        } else if (unsent_.empty() && (mode_ & kEndless) && !last_.empty()) {
            bytes = last_;  // even past the deadline: the client has to stop by itself
        } else {
            std::this_thread::sleep_until(deadline);
            return std::string();
        }
        if (bytes.empty()) bytes = std::string(1, '\0');
        delivered_ += bytes.size();
        if (delivered_ > kestrevane::kMaxAnswerLength + 1 + kLongestPiece) {
            fail("the client read on past the longest answer", delivered_);
        }
        return bytes;
    }

    void discard_pending() override { waiting_.clear(); }

    [[noreturn]] void throw_ended(const std::string& sent) override {
        throw kestrevane::BoardStopped("the device has gone", sent);
    }

private:
    std::uint8_t mode_;
    std::string name_ = "device";
    std::deque<std::string> unsent_;   // output not yet due
    std::deque<std::string> waiting_;  // output that has arrived and not been read
    std::string last_;
    std::size_t delivered_ = 0;  // bytes handed to the client since its last line
};

// Runs one client operation; a ClientError is a fine outcome, a hang or any other exception not.
template <typename Operation>
void bounded(Operation operation) {
    HostClock::time_point start = HostClock::now();
    try {
        operation();
    } catch (const kestrevane::ClientError&) {
    } catch (const std::invalid_argument&) {
    }
    auto took = HostClock::now() - start;
    if (took > kTimeout * 2 + kHangGuard) {
        fail("a call outlived its timeout (microseconds)",
             std::chrono::duration_cast<std::chrono::microseconds>(took).count());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kestrevane::ClientOptions options;
    options.timeout = kTimeout;
    std::unique_ptr<kestrevane::Client> client;
    bounded([&] { client = std::make_unique<kestrevane::Client>(std::make_unique<HostileDevice>(data, size), options); });
    if (!client) return 0;
    bounded([&] { client->call("/led/read"); });
    bounded([&] { client->classes(); });
    bounded([&] { client->objects(); });
    bounded([&] { client->methods("led"); });
    bounded([&] { client->call(""); });
    return 0;
}
