#ifndef KESTREVANE_TOOLS_VIEW_BOARDWATCH_H
#define KESTREVANE_TOOLS_VIEW_BOARDWATCH_H

// The one poller of the board: looks through the probe at a steady pace while a page is open,
// and publishes the session's state and the board's whenever they differ from what the pages
// last got. With no page open it asks nothing: the server then costs no CPU.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tools/view/BoardReading.h"
#include "tools/view/BoardSession.h"
#include "tools/view/EventHub.h"

namespace kestrevane::view {

// Between two looks: a change reaches the page within this and one look's time, and the
// board's probe thread answers one request at a time, never flooded.
constexpr std::chrono::milliseconds kLookInterval{40};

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
    void run();
    void look();

    BoardSession& session_;
    EventHub& hub_;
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
