#include "bench/firmware/EngineRates.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "sim/Board.h"
#include "tools/client/BoardProcess.h"
#include "tools/client/ClientError.h"
#include "tools/client/Console.h"
#include "tools/emu/Emulator.h"

namespace bench {
namespace {

// For a stream's bytes through an engine: far beyond what any takes, even on a loaded machine.
constexpr std::chrono::seconds kStreamLimit{120};
constexpr std::chrono::seconds kShutdownWait{5};
constexpr auto kStartPoll = std::chrono::milliseconds(10);

// `lines` of kStreamLine, each with its line feed.
std::string the_stream(int lines) {
    std::string stream;
    for (int i = 0; i < lines; ++i) {
        stream += kStreamLine;
        stream += '\n';
    }
    return stream;
}

int line_feeds(const std::string& stream) { return static_cast<int>(std::count(stream.begin(), stream.end(), '\n')); }

// The fastest run: other work on a shared machine only ever slows a stream down, so the best
// of a few is what a re-run repeats, where a median still moves with the load.
double best(const std::vector<double>& rates) { return *std::max_element(rates.begin(), rates.end()); }

// The board's bytes until `lines` line feeds have come; false when anything else comes with
// them (every answer of the stream is an empty line) or the board goes away.
bool empty_answers(kestrevane::BoardProcess& board, int lines, kestrevane::HostClock::time_point deadline) {
    while (lines > 0) {
        const std::optional<std::string> bytes = board.receive(deadline);
        if (!bytes || bytes->empty()) return false;
        for (char c : *bytes) {
            if (c != '\n' || --lines < 0) return false;
        }
    }
    return true;
}

sim::BoardOptions far_end_waits() {
    sim::BoardOptions options;
    options.flow_control = true;  // as kestrevane-emu --flow-control
    return options;
}

// The board of an in-process emulator, fed and read without any front.
class BareBoard {
public:
    explicit BareBoard(const std::vector<uint8_t>& image) : board_(far_end_waits()), emulator_(board_) {
        board_.on_console_output([this](const uint8_t* bytes, std::size_t count) {
            std::lock_guard<std::mutex> lock(mutex_);
            for (std::size_t i = 0; i < count; ++i) {
                if (bytes[i] == '\n') ++line_feeds_;
                else others_ = true;
            }
            // Only the last awaited answer wakes the waiting thread: a wake-up per answer would
            // cost this "ceiling" more than the engine's front pays for the same lines.
            if (line_feeds_ >= awaited_) changed_.notify_all();
        });
        if (!emulator_.load(image).empty()) return;
        cpu_ = std::thread([this] { emulator_.run(); });
        const auto deadline = std::chrono::steady_clock::now() + kStreamLimit;
        while (!kestrevane::at_console_rate(board_.probe("uart 0 baud")) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kStartPoll);
        }
    }
    ~BareBoard() {
        if (cpu_.joinable()) {
            board_.halt(0, "");
            cpu_.join();
        }
    }

    bool up() { return cpu_.joinable() && kestrevane::at_console_rate(board_.probe("uart 0 baud")); }

    // Types `bytes` and waits for `lines` more line feeds; false when they do not come, or when
    // anything else came and only line feeds were expected.
    bool answered(const std::string& bytes, int lines, bool only_line_feeds = true) {
        std::unique_lock<std::mutex> lock(mutex_);
        const long long until = line_feeds_ + lines;
        awaited_ = until;
        others_ = false;
        lock.unlock();
        board_.console_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        lock.lock();
        const bool done = changed_.wait_for(lock, kStreamLimit, [&] { return line_feeds_ >= until; });
        return done && !(only_line_feeds && others_);
    }

    double lines_per_second(const std::string& stream) {
        const auto start = std::chrono::steady_clock::now();
        const int lines = line_feeds(stream);
        if (!answered(stream, lines)) {
            throw kestrevane::ClientError("a line of the stream went unanswered in the emulator");
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        return lines / took.count();
    }

private:
    sim::Board board_;
    emu::Emulator emulator_;
    std::thread cpu_;
    std::mutex mutex_;
    std::condition_variable changed_;
    long long line_feeds_ = 0;
    long long awaited_ = 0;  // the count of line feeds a caller waits for
    bool others_ = false;
};

// An engine's process with its LED made, ready for streams.
class EngineStreams {
public:
    explicit EngineStreams(const std::vector<std::string>& engine)
        : name_(engine.front()),
          board_(engine.front(), std::vector<std::string>(engine.begin() + 1, engine.end()), kShutdownWait) {
        board_.wait_until_serving(kestrevane::HostClock::now() + kStreamLimit);
        const auto made_by = kestrevane::HostClock::now() + kStreamLimit;
        std::string made;
        const bool asked = board_.send("/DigitalOut/new LED1 led\n", made_by);
        while (asked && made.find('\n') == std::string::npos) {
            const std::optional<std::string> bytes = board_.receive(made_by);
            if (!bytes || bytes->empty()) break;
            made += *bytes;
        }
        if (made != "led\n") {
            throw kestrevane::ClientError(name_ + ": no LED to write");
        }
    }

    // One stream, written by a thread of its own while the answers are read as they come.
    double lines_per_second(const std::string& stream) {
        const auto start = kestrevane::HostClock::now();
        const auto deadline = start + kStreamLimit;
        bool sent = false;
        std::thread writer([&] {
            try {
                sent = board_.send(stream, deadline);
            } catch (const kestrevane::ClientError&) {
                sent = false;  // the board went away: the answers tell
            }
        });
        const int lines = line_feeds(stream);
        const bool answered = empty_answers(board_, lines, deadline);
        writer.join();
        const std::chrono::duration<double> took = kestrevane::HostClock::now() - start;
        if (!sent || !answered) {
            throw kestrevane::ClientError(name_ + ": a line of the stream went unanswered");
        }
        return lines / took.count();
    }

private:
    std::string name_;
    kestrevane::BoardProcess board_;
};

}  // namespace

double engine_lines_per_second(const std::vector<std::string>& engine, int lines) {
    const std::string stream = the_stream(lines);
    try {
        EngineStreams streams(engine);
        std::vector<double> rates;
        for (int run = 0; run < kStreamRuns; ++run) {
            rates.push_back(streams.lines_per_second(stream));
        }
        return best(rates);
    } catch (const kestrevane::ClientError& error) {
        std::fprintf(stderr, "kestrevane-bench: %s\n", error.what());
        return 0;
    }
}

EmulatorRates emulator_lines_per_second(const std::vector<std::string>& engine, const std::vector<uint8_t>& image) {
    const std::string stream = the_stream(kEmuStreamLines);
    try {
        EngineStreams streams(engine);
        BareBoard bare(image);
        if (!bare.up() || !bare.answered("/DigitalOut/new LED1 led\n", 1, false)) {
            throw kestrevane::ClientError("the image did not come up in the emulator");
        }
        // Taken in turn (engine, bare, engine, bare, ...), so that both see the same load on a
        // shared machine, and each judged by its best run.
        std::vector<double> engine_rates, bare_rates;
        for (int run = 0; run < kStreamRuns; ++run) {
            engine_rates.push_back(streams.lines_per_second(stream));
            bare_rates.push_back(bare.lines_per_second(stream));
        }
        return {best(engine_rates), best(bare_rates)};
    } catch (const kestrevane::ClientError& error) {
        std::fprintf(stderr, "kestrevane-bench: %s\n", error.what());
        return {0, 0};
    }
}

}  // namespace bench
