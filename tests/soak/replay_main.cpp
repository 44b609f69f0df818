// kestrevane-replay: every input of a fuzz corpus typed into two engines in step (InputReplay
// says how), on several pairs of engines at once: each pair takes the next input still to do,
// and what each input found is printed in the inputs' order, so that the report is the same
// however many pairs ran it. Prints the inputs and lines replayed, the differences and lost
// steps, and the stack's deepest use over all inputs where an engine measures it.
//
//   kestrevane-replay [--jobs N] --engine CMD --engine CMD FILE...

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "tests/soak/InputReplay.h"
#include "tools/parse_command_line.h"
#include "tools/version.h"

namespace {

// Each pair of engines keeps four processes (two boards and their spares), and a pair mostly
// waits for a spare to start after a fatal stop: one pair per core, but not without bound.
constexpr unsigned kMostJobs = 16;

// The cores this process may run on (taskset, a container's limit), at least one.
unsigned cores_available() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

// The inputs shared out among the pairs, their reports handed back in the inputs' order.
class Inputs {
public:
    explicit Inputs(std::vector<std::string> files) : files_(std::move(files)), reports_(files_.size()) {}

    // One pair's work: inputs until none is left or the run is given up.
    void work(const std::vector<std::string>& engines) {
        std::optional<soak::InputReplay> pair;
        for (std::size_t i; !given_up_ && (i = next_++) < files_.size();) {
            Outcome outcome;
            try {
                if (!pair) pair.emplace(engines);
                outcome.report = pair->replay(files_[i]);
            } catch (const std::exception& failure) {
                outcome.failure = failure.what();
                given_up_ = true;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            reports_[i] = std::move(outcome);
            done_.notify_all();
        }
    }

    // Input i's report once it is there; a failure, when the pair that had it could not go on.
    struct Outcome {
        soak::InputReport report;
        std::string failure;
    };
    Outcome take(std::size_t i) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return reports_[i].has_value(); });
        return std::move(*reports_[i]);
    }

    std::size_t size() const { return files_.size(); }
    const std::string& file(std::size_t i) const { return files_[i]; }
    // No pair takes another input; those under way are finished.
    void give_up() { given_up_ = true; }

private:
    std::vector<std::string> files_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> given_up_{false};
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<std::optional<Outcome>> reports_;
};

struct Totals {
    int inputs = 0;
    int lines = 0;
    int at_rest = 0;
    int stalls = 0;
    int differences = 0;
    int lost_steps = 0;
    unsigned long deepest_stack = 0;
    std::string deepest_input;
    std::string stack_size;

    void add(const soak::InputReport& report, const std::string& file) {
        ++inputs;
        lines += report.lines;
        at_rest += report.at_rest;
        stalls += report.stalls;
        differences += report.differences;
        lost_steps += report.lost_steps;
        if (report.deepest_stack > deepest_stack) {
            deepest_stack = report.deepest_stack;
            deepest_input = file;
            stack_size = report.stack_size;
        }
    }

    int print() const {
        std::printf("replay: %d inputs, %d lines (%d left both boards waiting or blinking, %d stalled alike in both "
                    "engines), %d difference%s, %d lost step%s\n",
                    inputs, lines, at_rest, stalls, differences, differences == 1 ? "" : "s", lost_steps,
                    lost_steps == 1 ? "" : "s");
        if (deepest_stack > 0) {
            std::printf("replay: stack deepest use %lu of %s bytes, by %s\n", deepest_stack, stack_size.c_str(),
                        deepest_input.c_str());
        }
        return differences == 0 && lost_steps == 0 ? 0 : 1;
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> engines;
    std::vector<std::string> files;
    unsigned jobs = std::min(cores_available(), kMostJobs);
    CLI::App app("Every input of a fuzz corpus through two engines in step; every answer and probe reading "
                 "must agree.",
                 "kestrevane-replay");
    app.set_help_flag("-h,--help", "this text");
    app.set_version_flag("--version", std::string("kestrevane-replay ") + kestrevane::kVersion, "the program's version");
    app.add_option("--engine", engines, "an engine's command line; twice")
        ->required()
        ->allow_extra_args(false)
        ->type_name("CMD");
    app.add_option("--jobs", jobs, "pairs of engines at work at once (default: the cores available, at most 16)")
        ->check(CLI::Range(1u, 64u))
        ->type_name("N");
    app.add_option("files", files, "the corpus's inputs")->required()->expected(1, -1)->check(CLI::ExistingFile)->type_name("FILE");
    if (const auto ended = kestrevane::parse_command_line(app, argc, argv)) return *ended;
    if (engines.size() != 2) {
        std::fprintf(stderr, "kestrevane-replay: --engine must be given twice (kestrevane-replay --help shows the usage)\n");
        return 2;
    }
    std::sort(files.begin(), files.end());
    Inputs inputs(files);
    std::vector<std::thread> pairs;
    for (unsigned i = 0; i < std::min<std::size_t>(jobs, files.size()); ++i) {
        pairs.emplace_back([&inputs, &engines] { inputs.work(engines); });
    }
    Totals totals;
    std::string failure;
    for (std::size_t i = 0; i < inputs.size() && failure.empty(); ++i) {
        Inputs::Outcome outcome = inputs.take(i);
        std::fputs(outcome.report.messages.c_str(), stderr);
        failure = outcome.failure;
        if (failure.empty()) totals.add(outcome.report, inputs.file(i));
    }
    inputs.give_up();
    for (std::thread& pair : pairs) pair.join();
    if (!failure.empty()) {
        std::fprintf(stderr, "replay failed: %s\n", failure.c_str());
        return 1;
    }
    return totals.print();
}
