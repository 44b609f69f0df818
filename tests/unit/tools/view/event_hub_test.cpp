/*
 * Checks that an event hub keeps the latest data of each event type and gives a reader only what
 * changed since its last call. Each test passes its own `seen` counter to next(), which is how the
 * hub tells what that reader already has. The last two tests call next() on a second thread while
 * the main thread closes or publishes, and join it before they look at its results.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tools/view/EventHub.h"

namespace kestrevane::view {
namespace {

using std::chrono::milliseconds;

// Long enough never to run out on a slow machine: the cases below never wait for it.
constexpr milliseconds kHangGuard{60000};

TEST(EventHub, ANewPageGetsTheLatestOfEachKind) {
    EventHub hub;
    hub.publish("board", "1");
    hub.publish("session", "s");
    hub.publish("board", "2");
    std::uint64_t seen = 0;
    std::vector<Event> events = hub.next(seen, kHangGuard);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, "board");
    EXPECT_EQ(events[0].data, "2");
    EXPECT_EQ(events[1].type, "session");
}

TEST(EventHub, OnlyChangesAreSent) {
    EventHub hub;
    hub.publish("board", "1");
    std::uint64_t seen = 0;
    hub.next(seen, kHangGuard);
    hub.publish("board", "1");  // the same again: nothing new
    EXPECT_TRUE(hub.next(seen, milliseconds(0)).empty());
    hub.publish("board", "3");
    std::vector<Event> events = hub.next(seen, kHangGuard);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].data, "3");
}

TEST(EventHub, ClosingWakesAWaitingPage) {
    EventHub hub;
    std::uint64_t seen = 0;
    // Filled beforehand, so the empty check at the end proves that next() returned and its empty
    // result was assigned.
    std::vector<Event> events{{"x", "y"}};
    std::thread page([&] { events = hub.next(seen, kHangGuard); });
    hub.close();
    page.join();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(hub.closed());
}

TEST(EventHub, APublishWakesAWaitingPage) {
    EventHub hub;
    std::uint64_t seen = 0;
    std::vector<Event> events;
    std::thread page([&] { events = hub.next(seen, kHangGuard); });
    hub.publish("board", "1");
    page.join();
    ASSERT_EQ(events.size(), 1u);
}

}  // namespace
}  // namespace kestrevane::view
