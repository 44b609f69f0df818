/*
 * Runs cpp-httplib's request handling on connections that an HttpDoor collects. A connection whose
 * headers are in goes to a worker, which answers one request and then returns it to the door or
 * closes it; an event stream gets a detached thread instead and is closed at its end.
 * listen_on_loopback() must succeed before serve() or stop(), because it creates the door and the
 * workers they use.
 */
#include "tools/view/PageHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace kestrevane::view {
namespace {

// Set by a handler and read by answer() on the same thread, so it needs no lock.
thread_local bool closing_after_answer = false;

const char kTooManyStreams[] =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 31\r\nConnection: close\r\n\r\n"
    "refused: too many pages open.\r\n";

bool is_event_stream(const std::string& request) {
    const std::string start = "GET /api/events";
    // The next character must end the path: "GET /api/events?x" is a stream, "GET /api/eventsx" is
    // not.
    return request.compare(0, start.size(), start) == 0 && request.size() > start.size() &&
           (request[start.size()] == ' ' || request[start.size()] == '?');
}

}  // namespace

PageHttp::~PageHttp() {
    if (listener_ >= 0) close(listener_);
}

void PageHttp::close_after_answer() {
    closing_after_answer = true;
}

int PageHttp::listen_on_loopback(int port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener_ < 0) return 0;
    const int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, SOMAXCONN) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(listener_);
        listener_ = -1;
        return 0;
    }
    // cpp-httplib ends event streams once the server's socket is gone (stop()).
    svr_sock_ = listener_;
    door_ = std::make_unique<HttpDoor>(listener_, [this](Connection connection) { arrived(std::move(connection)); });
    workers_ = std::make_unique<httplib::ThreadPool>(kWorkers);
    return ntohs(address.sin_port);
}

void PageHttp::serve() {
    door_->run();
    // Done before the wait below, which counts on the open streams ending.
    svr_sock_ = INVALID_SOCKET;
    workers_->shutdown();
    std::unique_lock<std::mutex> lock(streams_mutex_);
    stream_ended_.wait(lock, [this] { return streams_ == 0; });
}

void PageHttp::stop() {
    door_->stop();
}

void PageHttp::arrived(Connection connection) {
    if (is_event_stream(connection.read)) return start_event_stream(std::move(connection));
    // The queued task is a std::function and must be copyable; through the shared pointer its
    // copies refer to one Connection.
    auto held = std::make_shared<Connection>(std::move(connection));
    workers_->enqueue([this, held] {
        if (answer(*held)) {
            door_->take_back(std::move(*held));
        } else {
            close(held->fd);
        }
    });
}

bool PageHttp::answer(Connection& connection) {
    SocketStream stream(connection, SocketStream::Clock::now() + kRequestWait, kWriteWait);
    // A worker answers many connections in turn, so a mark left by an earlier answer must not
    // close this one.
    closing_after_answer = false;
    bool closed = false;
    const bool answered = process_request(stream, false, closed, [](httplib::Request&) {});
    return answered && !closed && !closing_after_answer;
}

void PageHttp::start_event_stream(Connection connection) {
    {
        // The count is checked and raised under one lock, so two arrivals cannot both take the
        // last place.
        std::lock_guard<std::mutex> lock(streams_mutex_);
        if (streams_ < kMostEventStreams) {
            ++streams_;
        } else {
            (void)send(connection.fd, kTooManyStreams, sizeof kTooManyStreams - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            close(connection.fd);
            return;
        }
    }
    std::thread([this, connection]() mutable {
        answer(connection);  // the stream ends the connection
        close(connection.fd);
        // The lock is held through the notify, so serve() cannot see zero streams and return,
        // after which this object may go away, while the condition variable is still in use.
        std::lock_guard<std::mutex> lock(streams_mutex_);
        --streams_;
        stream_ended_.notify_all();
    }).detach();
}

}  // namespace kestrevane::view
