/*
 * Numbers each published change from one running count and keeps the newest per type. A reader
 * holds the last number it has seen, so the hub stores nothing per page.
 */
#include "tools/view/EventHub.h"

namespace kestrevane::view {

void EventHub::publish(const std::string& type, const std::string& data) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Latest& latest = latest_[type];
        // Number 0 marks an entry that latest_[type] has just created, so a first publication goes
        // out even when its data is empty.
        if (latest.number != 0 && latest.data == data) return;  // nothing changed
        latest = {++count_, data};
    }
    published_.notify_all();
}

std::vector<Event> EventHub::next(std::uint64_t& seen, std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    published_.wait_for(lock, wait, [&] { return closed_ || count_ > seen; });
    std::vector<Event> events;
    if (closed_) return events;
    for (const auto& [type, latest] : latest_) {
        // With `seen` at 3, a board event numbered 5 is returned and a session event numbered 2 is
        // not; `seen` then becomes 5.
        if (latest.number > seen) events.push_back({type, latest.data});
    }
    seen = count_;
    return events;
}

void EventHub::close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    published_.notify_all();
}

bool EventHub::closed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}

}  // namespace kestrevane::view
