#ifndef KESTREVANE_TOOLS_VIEW_SOCKETSTREAM_H
#define KESTREVANE_TOOLS_VIEW_SOCKETSTREAM_H

// One request's bytes on a connection, for cpp-httplib's request handling: first the bytes
// already read off the socket (the request's headers, read while the connection waited for
// them), then the socket's. Reads take no byte beyond what is asked, so what is left belongs to
// the next request, and all of them end by a deadline; writes wait for the peer a bounded time.

#include <chrono>
#include <string>

#include <httplib.h>

namespace kestrevane::view {

// A client's connection and the bytes read from it that no request has taken yet.
struct Connection {
    int fd = -1;
    std::string read;
};

class SocketStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    // The request must have arrived whole by `read_by`; each write waits at most `write_wait`.
    SocketStream(Connection& connection, Clock::time_point read_by, std::chrono::milliseconds write_wait)
        : connection_(connection), fd_(connection.fd), read_by_(read_by), write_wait_(write_wait) {}

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return fd_; }

private:
    Connection& connection_;
    const int fd_;
    const Clock::time_point read_by_;
    const std::chrono::milliseconds write_wait_;
};

}  // namespace kestrevane::view

#endif
