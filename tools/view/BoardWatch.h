#ifndef KESTREVANE_TOOLS_VIEW_BOARDWATCH_H
#define KESTREVANE_TOOLS_VIEW_BOARDWATCH_H

// The one watcher of the board: while a page is open it looks through the probe whenever the
// board has changed (ChangeWatch: the engine tells, nothing is polled), and publishes the
// session's state and the board's whenever they differ from what the pages last got. An idle
// board is not looked at, and with no page open nothing is asked at all.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "tools/view/BoardReading.h"
#include "tools/view/BoardSession.h"
#include "tools/view/ChangeWatch.h"
#include "tools/view/EventHub.h"

namespace kestrevane::view {

// Between two looks at the least: a board that keeps changing is looked at 25 times a second,
// and its probe thread, which answers one request at a time, is never flooded.
constexpr std::chrono::milliseconds kLookInterval{40};
// One more look this long after the last change: what the firmware's polling alone changes
// (from running to waiting for input) moves no count.
constexpr std::chrono::milliseconds kSettleLook{100};
// How long a wait for a change listens to the probe before it looks up for a page's request
// (a page opened, an input made) or the last page closing.
constexpr std::chrono::milliseconds kWaitSlice{50};
// A board that cannot be watched (a real board, or one that has gone): looked at again after
// this, or at a page's request.
constexpr std::chrono::milliseconds kUnwatchedLook{1000};

class BoardWatch {
public:
    BoardWatch(BoardSession& session, EventHub& hub);
    ~BoardWatch();
    BoardWatch(const BoardWatch&) = delete;
    BoardWatch& operator=(const BoardWatch&) = delete;

    // Looks again now rather than at the next interval: the page has just changed something.
    void look_now();
    // A page's event stream opens or closes; the first one open gets a look at once.
    void page_opened();
    void page_closed();

private:
    enum class Woken { change, request, settle, unwatched };

    void run();
    void look();
    // Until the board changes, a page asks for a look, `settle_at` (if any) passes, or the
    // board cannot be watched; `lock` held on entry and on return.
    Woken wait_for_change(std::unique_lock<std::mutex>& lock, std::optional<HostClock::time_point> settle_at);

    BoardSession& session_;
    EventHub& hub_;
    ChangeWatch changes_;  // only on the watcher's thread
    TrafficTail traffic_;
    unsigned generation_ = 0;  // of the session whose traffic is kept

    std::mutex mutex_;
    std::condition_variable wake_;
    bool poked_ = false;
    unsigned pages_ = 0;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace kestrevane::view

#endif
