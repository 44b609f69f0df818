#ifndef KESTREVANE_TOOLS_VIEW_EVENTHUB_H
#define KESTREVANE_TOOLS_VIEW_EVENTHUB_H

// The latest state of each kind, handed to every open page as server-sent events. A page
// that falls behind gets the newest state, not every step on the way to it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kestrevane::view {

struct Event {
    std::string type;  // the event's name on the page: board, session
    std::string data;  // one line of JSON
};

class EventHub {
public:
    void publish(const std::string& type, const std::string& data);
    // The events published after `seen` (the newest of each type), waiting up to `wait` for
    // one; `seen` moves on. Empty when the wait ran out or the hub closed.
    std::vector<Event> next(std::uint64_t& seen, std::chrono::milliseconds wait);
    // Wakes every waiter for good: the server is going down.
    void close();
    bool closed() const;

private:
    struct Latest {
        std::uint64_t number;
        std::string data;
    };

    mutable std::mutex mutex_;
    std::condition_variable published_;
    std::map<std::string, Latest> latest_;
    std::uint64_t count_ = 0;
    bool closed_ = false;
};

}  // namespace kestrevane::view

#endif
