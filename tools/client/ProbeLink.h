#ifndef KESTREVANE_TOOLS_CLIENT_PROBELINK_H
#define KESTREVANE_TOOLS_CLIENT_PROBELINK_H

#include <optional>
#include <string>
#include <string_view>

#include "tools/client/Transport.h"

namespace kestrevane {

// The probe port of a virtual board: a Unix socket, one request line, one answer line.
class ProbeLink {
public:
    ProbeLink() = default;
    ~ProbeLink();
    ProbeLink(const ProbeLink&) = delete;
    ProbeLink& operator=(const ProbeLink&) = delete;

    // False while nothing listens at `path` yet.
    bool connect(const std::string& path);
    // Connected, and the far end has not closed.
    bool connected() const { return fd_ >= 0 && !closed_; }

    // The answer to `line`, or no value when none came before `deadline` or the socket closed.
    std::optional<std::string> request(const std::string& line, HostClock::time_point deadline);

    // The two halves of a request, for requests sent as raw bytes (several at once, or
    // malformed ones): false when not all of `bytes` went out before `deadline`.
    bool send(std::string_view bytes, HostClock::time_point deadline);
    // The next answer line, or no value when none came before `deadline` or the socket closed
    // (then closed() tells which).
    std::optional<std::string> answer(HostClock::time_point deadline);
    bool closed() const { return closed_; }

private:
    int fd_ = -1;
    bool closed_ = false;
    std::string received_;
};

}  // namespace kestrevane

#endif
