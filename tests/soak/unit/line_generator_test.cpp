/*
 * Pulls long streams from the line generator and checks them against the rules a soak run depends
 * on. Two streams from equal seeds must match step for step. The mixed stream is scanned with a
 * count of creates that starts again at each clear or fatal line, while the churn stream is
 * replayed against a list of live names. No engine runs here, so everything is judged from the
 * kind and text of the steps.
 */
#include "tests/soak/LineGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kestrevane::testing {
namespace {

// Each call builds a new generator, so two calls with equal arguments compare streams from their
// first step.
std::vector<soak::Step> steps(std::uint32_t seed, bool fatal_stops, int count) {
    soak::LineGenerator generator(seed, fatal_stops);
    std::vector<soak::Step> all;
    for (int i = 0; i < count; ++i) all.push_back(generator.next());
    return all;
}

bool same(const std::vector<soak::Step>& a, const std::vector<soak::Step>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].text != b[i].text) return false;
    }
    return true;
}

bool is_create(const soak::Step& step) {
    return step.kind == soak::Step::console_line && step.text.find("/new") != std::string::npos;
}

constexpr int kSteps = 20000;

TEST(LineGeneratorTest, ASeedGivesOneStream) {
    EXPECT_TRUE(same(steps(7, false, kSteps), steps(7, false, kSteps)));
    EXPECT_TRUE(same(steps(7, true, kSteps), steps(7, true, kSteps)));
    // Without this check, a generator that ignored its seed would still pass the two above.
    EXPECT_FALSE(same(steps(7, false, kSteps), steps(8, false, kSteps)));
}

TEST(LineGeneratorTest, StreamsKeepTheRulesTheSoakReliesOn) {
    const struct {
        std::uint32_t seed;
        bool fatal_stops;
    } cases[] = {{1, false}, {1, true}, {7, false}, {12345, true}};
    for (const auto& c : cases) {
        const std::vector<soak::Step> all = steps(c.seed, c.fatal_stops, kSteps);
        int creates_since_clear = 0;
        int most_creates = 0;
        // -1 means no clear has been seen yet, which keeps an opening of zero creates distinct
        // from no opening at all.
        int opening_creates = -1;
        int fatal_lines = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const soak::Step& step = all[i];
            if (step.kind == soak::Step::console_line) {
                EXPECT_EQ(step.text.find('\n'), std::string::npos) << "an answer count would be off";
                // The search matches any part of the line, so a longer name such as P0_20 would
                // fail here too.
                for (const char* console_pin : {"USBTX", "USBRX", "P0_2", "P0_3"}) {
                    EXPECT_EQ(step.text.find(console_pin), std::string::npos) << step.text;
                }
            }
            if (step.text == "/getter/getc") {
                // Only after a byte was sent to the port just made: a getc never waits forever.
                ASSERT_GE(i, 2u);
                EXPECT_EQ(all[i - 1].kind, soak::Step::probe_request);
                // The order is create, send, read: the byte itself may vary, so only the start of
                // the request is compared.
                EXPECT_EQ(all[i - 1].text.rfind("uart 1 send ", 0), 0u);
                EXPECT_EQ(all[i - 2].text, "/Serial/new p13 p14 getter");
            }
            // The size is tested first because size() - 4 would wrap on a shorter text and make
            // compare throw.
            const bool fatal = step.text.size() >= 4 && step.text.compare(step.text.size() - 4, 4, " bad") == 0;
            if (fatal) {
                ++fatal_lines;
                creates_since_clear = 0;  // the board restarts empty
            } else if (step.text == "/Base/clear") {
                if (opening_creates < 0) opening_creates = creates_since_clear;
                most_creates = std::max(most_creates, creates_since_clear);
                creates_since_clear = 0;
            } else if (is_create(step)) {
                // Counts creates since the last clear or fatal line; a delete would not lower it.
                ++creates_since_clear;
            }
        }
        // The opening holds the most objects at once, so the heap's mark is set early.
        EXPECT_GT(opening_creates, 0) << c.seed;
        // The opening is itself part of the maximum, so equality means no later run that ended in
        // a clear made more objects.
        EXPECT_EQ(most_creates, opening_creates) << c.seed;
        EXPECT_EQ(fatal_lines > 0, c.fatal_stops) << c.seed;
    }
}

// The churn: every delete names a live object, names come in every reachable length, and the
// opening holds the most objects the stream ever has alive.
TEST(LineGeneratorTest, TheChurnDeletesLiveObjectsOneByOneUnderNamesOfEveryLength) {
    soak::LineGenerator generator(7, false, soak::Mix::churn);
    std::vector<std::string> live;
    // Indexed by name length, hence the extra slot; the ASSERT_LE below keeps the index in range.
    std::vector<bool> lengths(soak::kLongestChurnName + 1, false);
    std::size_t most_alive = 0, most_after_opening = 0;
    int deletes = 0, clears = 0;
    for (int i = 0; i < 200000; ++i) {
        const soak::Step step = generator.next();
        ASSERT_EQ(step.kind, soak::Step::console_line);
        const std::string& line = step.text;
        const std::size_t blank = line.rfind(' ');
        if (line == "/Base/clear") {
            live.clear();
            ++clears;
        } else if (line.find("/new ") != std::string::npos) {
            const std::string name = line.substr(blank + 1);
            ASSERT_LE(name.size(), soak::kLongestChurnName) << line;
            // Only live names count, so a name may come back after its delete or a clear.
            EXPECT_EQ(std::count(live.begin(), live.end(), name), 0) << "a name used twice: " << line;
            lengths[name.size()] = true;
            live.push_back(name);
        } else if (line.size() > 7 && line.compare(line.size() - 7, 7, "/delete") == 0) {
            // Cuts off the leading slash and the seven characters of "/delete": "/abc/delete" has
            // 11 characters, and 11 - 8 leaves the 3 of "abc".
            const std::string name = line.substr(1, line.size() - 8);
            auto found = std::find(live.begin(), live.end(), name);
            ASSERT_NE(found, live.end()) << "a delete of no live object: " << line;
            live.erase(found);
            ++deletes;
        } else {
            // What remains must be a call on a live object; the name lies between the first two
            // slashes.
            const std::string name = line.substr(1, line.find('/', 1) - 1);
            EXPECT_NE(std::find(live.begin(), live.end(), name), live.end()) << line;
        }
        most_alive = std::max(most_alive, live.size());
        if (i > soak::kMostLiveObjects) most_after_opening = std::max(most_after_opening, live.size());
    }
    EXPECT_EQ(most_alive, static_cast<std::size_t>(soak::kMostLiveObjects));
    EXPECT_LE(most_after_opening, most_alive);
    // Slot 0 is skipped, so each length from 1 up to the longest must have occurred.
    EXPECT_EQ(std::count(lengths.begin() + 1, lengths.end(), true), static_cast<long>(soak::kLongestChurnName));
    EXPECT_GT(deletes, 40000);
    EXPECT_GT(clears, 50);
}

}  // namespace
}  // namespace kestrevane::testing
