#ifndef KESTREVANE_TOOLS_CLIENT_PROBELINK_H
#define KESTREVANE_TOOLS_CLIENT_PROBELINK_H

#include <optional>
#include <string>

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
    // The answer, or no value when none came before `deadline` or the socket closed.
    std::optional<std::string> request(const std::string& line, Clock::time_point deadline);

private:
    int fd_ = -1;
    std::string received_;
};

}  // namespace kestrevane

#endif
