#ifndef KESTREVANE_TOOLS_VIEW_PAGEHTTP_H
#define KESTREVANE_TOOLS_VIEW_PAGEHTTP_H

// cpp-httplib's routing and answers on connections of the page server's own: every
// connection waits for its request's headers in one HttpDoor; a few workers answer requests;
// each event stream (an open page's /api/events) gets a thread of its own, up to a limit. So
// neither slow or idle connections nor open pages can take the workers that answer requests
// (cpp-httplib's own server gives every connection a worker for as long as it lasts).

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <httplib.h>

#include "tools/view/HttpDoor.h"

namespace kestrevane::view {

class PageHttp : public httplib::Server {
public:
    static constexpr std::size_t kWorkers = 8;
    static constexpr std::size_t kMostEventStreams = 32;
    // A request has this long to arrive whole once its headers are in; an answer's every
    // write waits this long at most for the peer to read.
    static constexpr std::chrono::milliseconds kRequestWait{5000};
    static constexpr std::chrono::milliseconds kWriteWait{5000};

    PageHttp() = default;
    ~PageHttp() override;

    // Listens on 127.0.0.1:`port` (0: a free one); the port, or 0 when it cannot.
    int listen_on_loopback(int port);
    // Serves until stop(), called from another thread; returns once every answer has ended.
    void serve();
    void stop();

    // From a handler: the connection closes after this answer (its request's body is unread).
    static void close_after_answer();

private:
    void arrived(Connection connection);
    // One request and its answer; false when the connection is to close.
    bool answer(Connection& connection);
    void start_event_stream(Connection connection);

    int listener_ = -1;
    std::unique_ptr<HttpDoor> door_;
    std::unique_ptr<httplib::ThreadPool> workers_;

    std::mutex streams_mutex_;
    std::condition_variable stream_ended_;
    std::size_t streams_ = 0;
};

}  // namespace kestrevane::view

#endif
