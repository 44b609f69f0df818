#ifndef KESTREVANE_TOOLS_VIEW_REQUESTGUARD_H
#define KESTREVANE_TOOLS_VIEW_REQUESTGUARD_H

#include <string>

namespace kestrevane::view {

// The address the page is served at, as a browser names it: "http://127.0.0.1:PORT".
std::string own_origin(int port);

// Whether a request may reach the board: its Host names this server ("127.0.0.1:PORT") and
// its Origin, when a browser sends one, is this server's own. A page of another site (its
// Origin) or a name that resolves here by a trick (its Host) must not drive the board.
bool is_own_request(const std::string& host, const std::string* origin, int port);

}  // namespace kestrevane::view

#endif
