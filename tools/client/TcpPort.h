#ifndef KESTREVANE_TOOLS_CLIENT_TCPPORT_H
#define KESTREVANE_TOOLS_CLIENT_TCPPORT_H

#include <string>

#include "tools/client/Transport.h"

namespace kestrevane {

// A board's serial port on another machine, reached as a raw TCP stream
// (socket://HOST:PORT, as ser2net serves it): the bytes pass unchanged both ways.
class TcpPort : public Transport {
public:
    static constexpr const char* kScheme = "socket://";
    static bool names(const std::string& port) { return port.rfind(kScheme, 0) == 0; }

    // Connects within `deadline`. ClientError "cannot open socket://HOST:PORT: reason".
    TcpPort(const std::string& url, HostClock::time_point deadline);
    ~TcpPort() override;
    TcpPort(const TcpPort&) = delete;
    TcpPort& operator=(const TcpPort&) = delete;

    const std::string& name() const override { return url_; }
    bool send(std::string_view bytes, HostClock::time_point deadline) override;
    std::optional<std::string> receive(HostClock::time_point deadline) override;
    void discard_pending() override;
    [[noreturn]] void throw_ended(const std::string& sent) override;

private:
    std::string url_;
    int fd_ = -1;
};

}  // namespace kestrevane

#endif
