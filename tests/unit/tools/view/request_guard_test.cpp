/*
 * Checks the two tests a request must pass before the server acts on it: whether it is addressed
 * to the server's own host and port, and whether its body is acceptable. Both are plain functions
 * over header values, so no server runs here. Each table row is one request with the expected
 * verdict.
 */
#include <gtest/gtest.h>

#include "tools/view/RequestGuard.h"

namespace kestrevane::view {
namespace {

TEST(RequestGuard, OnlyTheServersOwnAddress) {
    const std::string own = "http://127.0.0.1:8080";
    const std::string other_site = "http://evil.example";
    const std::string other_port = "http://127.0.0.1:9090";
    const std::string localhost = "http://localhost:8080";
    struct Case {
        const char* host;
        // Null stands for a request without an Origin header, which is allowed as long as the host
        // matches. When an origin is present, both must match.
        const std::string* origin;
        bool allowed;
    } cases[] = {
        {"127.0.0.1:8080", nullptr, true},        // typed into the address bar, or a tool
        {"127.0.0.1:8080", &own, true},           // the page's own requests
        {"127.0.0.1:8080", &other_site, false},   // another site's page
        {"127.0.0.1:8080", &other_port, false},   // another local server's page
        {"127.0.0.1:8080", &localhost, false},
        {"evil.example:8080", nullptr, false},    // a name pointed at 127.0.0.1 (rebinding)
        {"localhost:8080", nullptr, false},
        {"127.0.0.1:9090", nullptr, false},
        {"127.0.0.1", nullptr, false},
        {"", nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_own_request(c.host, c.origin, 8080), c.allowed) << c.host << " " << (c.origin ? *c.origin : "-");
    }
}

TEST(RequestGuard, BodiesOnlyPlainSmallAndOfAKnownLength) {
    const struct {
        const char* method;
        httplib::Headers headers;
        // The HTTP status to refuse with, or 0 to let the request through. The limit passed below
        // is 16 * 1024 = 16384 bytes, so a length of 16384 passes and 16385 gives 413. A length
        // that is malformed, overflowing or given twice gives 400, and a POST without a length, or
        // with a transfer encoding even beside a length, gives 411.
        int status;
    } cases[] = {
        {"POST", {{"Content-Length", "27"}}, 0},  // the page's form bodies
        {"POST", {{"Content-Length", "0"}}, 0},
        {"POST", {{"Content-Length", "16384"}}, 0},
        {"GET", {}, 0},
        {"POST", {{"Content-Length", "16385"}}, 413},
        {"POST", {{"Content-Length", "99999999999999999999"}}, 400},
        {"POST", {{"Content-Length", "-1"}}, 400},
        {"POST", {{"Content-Length", "12"}, {"Content-Length", "13"}}, 400},
        {"POST", {}, 411},
        {"POST", {{"Transfer-Encoding", "chunked"}}, 411},
        {"POST", {{"transfer-encoding", "chunked"}, {"Content-Length", "10"}}, 411},
        {"POST", {{"Content-Length", "788"}, {"Content-Encoding", "br"}}, 415},
        {"POST", {{"Content-Length", "20"}, {"content-encoding", "gzip"}}, 415},
        {"POST", {{"Content-Length", "20"}, {"Content-Encoding", "deflate"}}, 415},
        {"POST", {{"Content-Length", "20"}, {"Content-Encoding", "identity"}}, 0},
        {"GET", {{"Content-Length", "1000000"}}, 413},
    };
    for (const auto& c : cases) {
        std::string shown = c.method;
        // Headers is a multimap, so a name given twice shows both of its values in the failure
        // message.
        for (const auto& [name, value] : c.headers) shown += " " + name + ": " + value;
        EXPECT_EQ(refuse_body(c.method, c.headers, 16 * 1024).status, c.status) << shown;
    }
}

}  // namespace
}  // namespace kestrevane::view
