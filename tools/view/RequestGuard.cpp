/*
 * Judges a request by its headers alone: the host and origin it names, then how its body is framed
 * and how long it is. In the body check the first rule that fails gives the status and text.
 */
#include "tools/view/RequestGuard.h"

#include <iterator>

namespace kestrevane::view {

std::string own_origin(int port) { return "http://127.0.0.1:" + std::to_string(port); }

bool is_own_request(const std::string& host, const std::string* origin, int port) {
    if (host != "127.0.0.1:" + std::to_string(port)) return false;
    // A missing Origin, passed as null, is accepted; one that is present but empty is not.
    return origin == nullptr || *origin == own_origin(port);
}

}  // namespace kestrevane::view

namespace kestrevane::view {

BodyRefusal refuse_body(const std::string& method, const httplib::Headers& headers, std::size_t longest) {
    if (headers.count("Transfer-Encoding")) return {411, "refused: a body is sent with its Content-Length, not in chunks\n"};
    const auto encoding = headers.find("Content-Encoding");
    if (encoding != headers.end() && encoding->second != "identity") {
        return {415, "refused: bodies are taken uncompressed\n"};
    }
    const auto lengths = headers.equal_range("Content-Length");
    // Without a length, a POST is refused with 411 while a GET passes with status 0.
    if (lengths.first == lengths.second) {
        const bool has_body = method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
        return has_body ? BodyRefusal{411, "refused: a body is sent with its Content-Length\n"} : BodyRefusal{};
    }
    const std::string& length = lengths.first->second;
    // Nine digits give at most 999999999, which fits an unsigned long, so stoul below cannot
    // throw. A repeated header is refused even when its values agree.
    if (std::next(lengths.first) != lengths.second || length.empty() || length.size() > 9 ||
        length.find_first_not_of("0123456789") != std::string::npos) {
        return {400, "refused: a Content-Length that is not one number\n"};
    }
    if (std::stoul(length) > longest) {
        return {413, "refused: bodies of at most " + std::to_string(longest) + " bytes\n"};
    }
    return {};
}

}  // namespace kestrevane::view
