#ifndef KESTREVANE_TOOLS_VIEW_REQUESTGUARD_H
#define KESTREVANE_TOOLS_VIEW_REQUESTGUARD_H

#include <cstddef>
#include <string>

#include <httplib.h>

namespace kestrevane::view {

// The address the page is served at, as a browser names it: "http://127.0.0.1:PORT".
std::string own_origin(int port);

// Whether a request may reach the board: its Host names this server ("127.0.0.1:PORT") and
// its Origin, when a browser sends one, is this server's own. A page of another site (its
// Origin) or a name that resolves here by a trick (its Host) must not drive the board.
bool is_own_request(const std::string& host, const std::string* origin, int port);

// Why a request's body is not taken, judged on its headers before a byte of it is read: the
// page sends small plain bodies with their length. cpp-httplib would inflate a compressed
// body or gather a chunked one whole before its size limit applies.
struct BodyRefusal {
    int status = 0;  // 0: taken
    std::string text;
};
BodyRefusal refuse_body(const std::string& method, const httplib::Headers& headers, std::size_t longest);

}  // namespace kestrevane::view

#endif
