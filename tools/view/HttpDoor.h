#ifndef KESTREVANE_TOOLS_VIEW_HTTPDOOR_H
#define KESTREVANE_TOOLS_VIEW_HTTPDOOR_H

// Where the page server's connections wait for a request, all on one thread: a connection is
// handed on only once its request's headers are in, so one that sends them slowly, or sends
// nothing, holds no worker and cannot keep requests out. A new connection has a few seconds
// for its headers, an idle one between requests a few more; then it is closed. Headers longer
// than the server takes are answered 431 and closed.

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "tools/view/SocketStream.h"

namespace kestrevane::view {

class HttpDoor {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kHeadersWait{3000};
    static constexpr std::chrono::milliseconds kIdleWait{5000};
    static constexpr std::size_t kLongestHeaders = 8192;
    static constexpr std::size_t kMostWaiting = 256;  // then new connections wait in the queue

    // `listener`: a listening socket, left open. `arrived` gets each connection whose
    // request's headers are in (they lead its `read`), on the door's thread.
    HttpDoor(int listener, std::function<void(Connection)> arrived);
    ~HttpDoor();
    HttpDoor(const HttpDoor&) = delete;
    HttpDoor& operator=(const HttpDoor&) = delete;

    // Serves until stop(); then closes the connections that still wait.
    void run();
    // From any thread.
    void stop();
    // A connection back from its request, to wait for the next one. From any thread.
    void take_back(Connection connection);

private:
    struct Waiting {
        Connection connection;
        Clock::time_point until;
    };

    void wake();
    void accept_new();
    // Reads what has come; true when the connection is done with here (handed on or closed).
    bool read_from(Waiting& waiting);
    void welcome_back();

    const int listener_;
    const std::function<void(Connection)> arrived_;
    int wake_ = -1;  // eventfd
    std::vector<Waiting> waiting_;

    std::mutex mutex_;
    std::vector<Connection> returned_;
    bool stopping_ = false;
};

// Whether `bytes` begin with a request's complete headers.
bool headers_complete(const std::string& bytes);

}  // namespace kestrevane::view

#endif
