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

}  // namespace
}  // namespace kestrevane::view
