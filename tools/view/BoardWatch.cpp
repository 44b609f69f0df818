/*
 * Runs one thread that alternates between a look at the board, published through the hub, and a
 * wait for a reason to look again. Other threads only set flags under mutex_ and wake it. The
 * thread lets go of mutex_ while it talks to the board, so a slow answer does not hold up a page
 * that opens or closes.
 */
#include "tools/view/BoardWatch.h"

namespace kestrevane::view {

BoardWatch::BoardWatch(BoardSession& session, EventHub& hub) : session_(session), hub_(hub) {
    // Started in the body, once the members that run() uses have been constructed.
    thread_ = std::thread([this] { run(); });
}

BoardWatch::~BoardWatch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so the thread cannot test its condition, miss the change and then
        // sleep through the notification.
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void BoardWatch::look_now() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        poked_ = true;
    }
    wake_.notify_all();
}

void BoardWatch::page_opened() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++pages_;
        poked_ = true;
    }
    wake_.notify_all();
}

void BoardWatch::page_closed() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each call must match an earlier page_opened(): the count is unsigned, and 0 - 1 would wrap
    // to a huge number of pages. No wake is needed, as the waiting thread sees the count at its
    // next slice.
    --pages_;
}

void BoardWatch::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    bool settle_owed = false;  // a look after the last change's look, once the board is quiet
    while (!ending_) {
        if (pages_ == 0) {
            wake_.wait(lock, [this] { return ending_ || pages_ > 0; });
            continue;
        }
        // Cleared before the look, so a request made during the look stays set and brings another
        // one.
        poked_ = false;
        lock.unlock();
        look();
        lock.lock();
        const auto looked_at = HostClock::now();
        const Woken woken = wait_for_change(lock, settle_owed ? std::optional(looked_at + kSettleLook) : std::nullopt);
        // A look caused by a settle owes no further one. After a change, the following look is at
        // 0 ms, the settle look comes at 100 ms if nothing else happens, and then the wait has no
        // time limit.
        settle_owed = woken == Woken::change || woken == Woken::request;
        if (woken == Woken::unwatched) {
            wake_.wait_for(lock, kUnwatchedLook, [this] { return ending_ || poked_; });
        } else if (woken == Woken::change) {
            // Counted from the look, not from the change: a change 10 ms after it waits another 30
            // ms. Changes in that time are covered by the one look that follows.
            wake_.wait_until(lock, looked_at + kLookInterval, [this] { return ending_; });
        }
    }
}

BoardWatch::Woken BoardWatch::wait_for_change(std::unique_lock<std::mutex>& lock,
                                              std::optional<HostClock::time_point> settle_at) {
    // probe_path() may have to wait for a probe request in progress, so mutex_ is released around
    // it.
    lock.unlock();
    const std::string path = session_.watchable() ? session_.probe_path() : "";
    lock.lock();
    for (;;) {
        if (ending_ || poked_ || pages_ == 0) return Woken::request;
        const auto now = HostClock::now();
        if (settle_at && now >= *settle_at) return Woken::settle;
        auto slice_end = now + kWaitSlice;
        // With 30 ms left until the settle look, the slice is 30 ms rather than 50.
        if (settle_at && *settle_at < slice_end) slice_end = *settle_at;
        lock.unlock();
        const ChangeWatch::Outcome outcome = changes_.wait(path, slice_end);
        lock.lock();
        if (outcome == ChangeWatch::Outcome::changed) return Woken::change;
        if (outcome == ChangeWatch::Outcome::gone) return Woken::unwatched;
    }
}

void BoardWatch::look() {
    nlohmann::json status = session_.status();
    // A new generation means a restarted board, so the old board's traffic is dropped before any
    // of the new one's is added.
    if (status["generation"] != generation_) {
        generation_ = status["generation"];
        traffic_.clear();
    }
    hub_.publish("session", json_line(status));
    if (!session_.watchable()) return;

    ProbeAsk ask = [this](const std::string& request) { return session_.probe(request); };
    std::optional<BoardReading> reading = read_board(ask);
    if (!reading) return;  // the board has gone; the session says why
    // If the traffic cannot be read, the reading is still published, with the tail as it was.
    if (std::optional<Traffic> traffic = read_traffic(ask)) traffic_.add(*traffic);
    nlohmann::json board = to_json(*reading);
    board["traffic"] = traffic_.to_json();
    board["notes"] = session_.pin_notes();
    hub_.publish("board", json_line(board));
}

}  // namespace kestrevane::view
