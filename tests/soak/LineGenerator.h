#ifndef KESTREVANE_TESTS_SOAK_LINEGENERATOR_H
#define KESTREVANE_TESTS_SOAK_LINEGENERATOR_H

// A deterministic stream of mixed console lines from a seed: creates, uses and deletes of
// every class, "clear", listings, long lines, junk bytes, unterminated strings and overlong
// names. It never silences the console (no pin of UART0 is used) and never waits forever:
// a "getc" only follows a byte sent to its port through the probe. No answer holds a line
// feed (no name is an unterminated string), so each line's answers can be counted. It opens
// with the most live objects it ever holds at once, so the image's heap reaches its high-water
// mark within the first lines.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace soak {

// What the stream is made of. `churn` is for long runs: objects made and deleted one by one,
// under names of every length a command can reach (1 to 31 characters), at most
// kMostLiveObjects alive at a time and a clear now and then, among reads and writes of them.
enum class Mix { mixed, churn };
constexpr int kMostLiveObjects = 200;
constexpr std::size_t kLongestChurnName = 31;

struct Step {
    enum Kind { console_line, probe_request } kind;
    std::string text;  // a console line without its line feed, or a probe request
};

class LineGenerator {
public:
    // With `fatal_stops`, now and then a line that stops the board (a pin without the needed
    // function, an impossible SPI rate).
    LineGenerator(std::uint32_t seed, bool fatal_stops, Mix mix = Mix::mixed);

    Step next();

private:
    Step churn_next();
    std::string churn_name(std::size_t length = 0);
    std::string opening_line();
    Step clear();
    std::string create();
    std::string use();
    std::string noise();
    std::string name();
    std::string pin();
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    template <std::size_t N>
    const char* pick(const char* const (&choices)[N]) { return choices[below(static_cast<int>(N))]; }

    std::mt19937 random_;
    bool fatal_stops_;
    std::string pending_;  // the rest of a getc sequence
    int pending_step_ = 0;
    int creates_since_clear_ = 0;
    int opening_lines_ = 0;
    Mix mix_;
    std::vector<std::string> live_;  // churn: the names of the objects alive, oldest first
};

}  // namespace soak

#endif
