#include "tools/view/RequestGuard.h"

namespace kestrevane::view {

std::string own_origin(int port) { return "http://127.0.0.1:" + std::to_string(port); }

bool is_own_request(const std::string& host, const std::string* origin, int port) {
    if (host != "127.0.0.1:" + std::to_string(port)) return false;
    return origin == nullptr || *origin == own_origin(port);
}

}  // namespace kestrevane::view
