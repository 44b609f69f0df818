#ifndef KESTREVANE_SIM_CHANGECOUNT_H
#define KESTREVANE_SIM_CHANGECOUNT_H

#include <atomic>
#include <cstdint>

namespace sim {

// How many times the board may have changed what a look through the probe shows: a register
// written, the board halted, a pin driven or a byte sent from outside. The probe's `changed`
// request waits on it, so a watcher looks only after something happened instead of polling.
// A note costs an atomic add and a load unless someone waits; then it also makes the
// descriptor readable, once.
class ChangeCount {
public:
    ChangeCount();
    ~ChangeCount();
    ChangeCount(const ChangeCount&) = delete;
    ChangeCount& operator=(const ChangeCount&) = delete;

    // Any thread.
    void note() {
        count_.fetch_add(1);
        if (armed_.load() && armed_.exchange(false)) signal();
    }
    std::uint64_t count() const { return count_.load(); }

    // The descriptor becomes readable at the next note from now on; the count as it is now,
    // read after arming, so a note in between is never missed.
    std::uint64_t arm() {
        armed_.store(true);
        return count_.load();
    }
    // Readable once armed and noted; clear() makes it unreadable again.
    int descriptor() const { return fd_; }
    void clear();

private:
    void signal();

    std::atomic<std::uint64_t> count_{0};
    std::atomic<bool> armed_{false};
    int fd_ = -1;
};

}  // namespace sim

#endif
