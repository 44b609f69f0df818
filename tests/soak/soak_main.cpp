// kestrevane-soak: a generated stream of console lines through one or two engines in step.
// With two, every answer (generated names read as obj%08X) and the probe readings at fixed
// points must agree. A board that stops is restarted, as a reset would. An engine that
// measures its heap and stack (kestrevane-emu) reports the image's heap high-water mark after
// line 1000 (or --heap-mark-at) and after the last line, and the stack's deepest use; with
// --steady-heap the last mark must be no higher than the first. --churn streams objects made and
// deleted one by one under names of every length instead of the mixed lines (for long runs).
//
//   kestrevane-soak --lines N [--seed S] [--fatal-stops] [--steady-heap] [--churn] [--heap-mark-at L]
//                   --engine CMD [--engine CMD]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "tests/soak/EngineRun.h"
#include "tests/soak/LineGenerator.h"
#include "tests/soak/normalize.h"
#include "tools/parse_command_line.h"
#include "tools/version.h"

namespace {

using soak::shown;

constexpr int kLinesBetweenReadings = 250;
constexpr std::chrono::seconds kStallLimit{20};

const char* const kReadings[] = {"dac",          "pwm",          "lcd",          "level LED1", "level LED2",
                                 "level LED3",   "level LED4",   "level p21",    "function p21", "uart 1 sent",
                                 "uart 2 sent",  "uart 3 sent",  "uart 3 baud",  "spi 0 log",  "spi 1 log",
                                 "state"};

struct Options {
    long lines = 5000;
    unsigned seed = 1;
    bool fatal_stops = false;
    bool steady_heap = false;
    bool churn = false;
    long first_heap_mark = 1000;
    std::vector<std::string> engines;
};

Options parse(int argc, char** argv) {
    Options options;
    CLI::App app("Generated command lines through one or two engines in step; every answer and probe "
                 "reading must agree.",
                 "kestrevane-soak");
    app.set_help_flag("-h,--help", "this text");
    app.set_version_flag("--version", std::string("kestrevane-soak ") + kestrevane::kVersion, "the program's version");
    app.add_option("--lines", options.lines, "how many lines")->required()->check(CLI::PositiveNumber);
    app.add_option("--seed", options.seed, "the generator's seed (default 1)");
    app.add_flag("--fatal-stops", options.fatal_stops, "lines that stop the board too (it is started again)");
    app.add_flag("--steady-heap", options.steady_heap,
                 "fail when the heap's high-water mark after the last line is above the first mark's");
    app.add_flag("--churn", options.churn, "objects made and deleted one by one instead of mixed lines (long runs)");
    app.add_option("--heap-mark-at", options.first_heap_mark, "the line after which the first heap mark is taken (default 1000)")
        ->check(CLI::PositiveNumber);
    app.add_option("--engine", options.engines, "an engine's command line; once or twice")
        ->required()
        ->expected(1, 2)
        ->type_name("CMD");
    if (const auto ended = kestrevane::parse_command_line(app, argc, argv)) std::exit(*ended);
    return options;
}

std::string joined(const std::vector<std::string>& answers) {
    std::string all;
    for (const std::string& answer : answers) all += soak::normalize_names(answer) + "\n";
    return all;
}

class Soak {
public:
    explicit Soak(const Options& options)
        : options_(options),
          lines_(options.seed, options.fatal_stops, options.churn ? soak::Mix::churn : soak::Mix::mixed),
          first_mark_line_(std::min(options.first_heap_mark, options.lines)) {
        for (const std::string& engine : options.engines) runs_.push_back(std::make_unique<soak::EngineRun>(engine, kStallLimit));
    }

    // False at the first difference.
    bool run() {
        long typed = 0;
        while (typed < options_.lines) {
            const soak::Step step = lines_.next();
            if (step.kind == soak::Step::probe_request) {
                if (!agree("probe " + step.text, [&](soak::EngineRun& run) { return run.probe(step.text); })) return false;
                continue;
            }
            ++typed;
            if (!agree("line " + std::to_string(typed) + " " + shown(step.text),
                       [&](soak::EngineRun& run) { return joined(run.type(step.text)); })) {
                return false;
            }
            if (typed % kLinesBetweenReadings == 0 && !readings(typed)) return false;
            if (typed == first_mark_line_) first_marks_ = heap_marks();
        }
        last_marks_ = heap_marks();
        for (const auto& run : runs_) stacks_.push_back(run->probe("stack"));
        return heap_steady();
    }

    void report() const {
        std::printf("soak: %ld lines, seed %u,", options_.lines, options_.seed);
        for (const auto& run : runs_) std::printf(" %s restarted %d times,", run->name().c_str(), run->restarts());
        std::printf(" %s\n", runs_.size() > 1 ? (differences_ == 0 ? "no difference" : "DIFFERENT") : "one engine");
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            if (last_marks_.empty() || !last_marks_[i].measured()) continue;
            std::printf("soak: %s heap high-water %s after line %ld, %s after line %ld%s\n", runs_[i]->name().c_str(),
                        first_marks_[i].answer.c_str(), first_mark_line_, last_marks_[i].answer.c_str(), options_.lines,
                        first_marks_[i].restarts != last_marks_[i].restarts ? " (restarted in between)" : "");
        }
        for (std::size_t i = 0; i < stacks_.size(); ++i) {
            if (stacks_[i].rfind("error:", 0) == 0) continue;
            std::printf("soak: %s stack deepest use and region %s bytes (since its last start)\n",
                        runs_[i]->name().c_str(), stacks_[i].c_str());
        }
    }

private:
    template <typename Ask>
    bool agree(const std::string& what, Ask ask) {
        const std::string first = ask(*runs_[0]);
        for (std::size_t i = 1; i < runs_.size(); ++i) {
            const std::string other = ask(*runs_[i]);
            if (other != first) {
                ++differences_;
                std::fprintf(stderr, "difference at %s\n  %s: %s\n  %s: %s\n", what.c_str(), runs_[0]->name().c_str(),
                             shown(first).c_str(), runs_[i]->name().c_str(), shown(other).c_str());
                return false;
            }
        }
        return true;
    }

    // An engine's `heap` answer, and how often it had restarted (a restart starts a new heap).
    struct HeapMark {
        std::string answer;
        int restarts;
        bool measured() const { return answer.rfind("error:", 0) != 0; }
        // The bytes in use of "0x10001A30 4656".
        long bytes() const { return std::atol(answer.c_str() + answer.find(' ') + 1); }
    };

    std::vector<HeapMark> heap_marks() {
        std::vector<HeapMark> marks;
        for (const auto& run : runs_) marks.push_back({run->probe("heap"), run->restarts()});
        return marks;
    }

    // With --steady-heap: the mark after the last line is no higher than the first one. A steady
    // mix of lines reaches its high-water early; a mark that still grows is a leak or a heap
    // that fragments without bound.
    bool heap_steady() const {
        if (!options_.steady_heap) return true;
        bool steady = true;
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            const HeapMark& first = first_marks_[i];
            const HeapMark& last = last_marks_[i];
            if (!last.measured()) continue;
            if (first.restarts != last.restarts) {
                std::fprintf(stderr, "%s restarted between the heap marks: they cannot be compared\n",
                             runs_[i]->name().c_str());
                steady = false;
            } else if (last.bytes() > first.bytes()) {
                std::fprintf(stderr, "%s heap grew: %s after line %ld, %s after line %ld\n", runs_[i]->name().c_str(),
                             first.answer.c_str(), first_mark_line_, last.answer.c_str(), options_.lines);
                steady = false;
            }
        }
        return steady;
    }

    bool readings(long typed) {
        for (const char* request : kReadings) {
            if (!agree("reading '" + std::string(request) + "' after line " + std::to_string(typed),
                       [&](soak::EngineRun& run) { return run.probe(request); })) {
                return false;
            }
        }
        return true;
    }

    Options options_;
    soak::LineGenerator lines_;
    std::vector<std::unique_ptr<soak::EngineRun>> runs_;
    int differences_ = 0;
    std::vector<HeapMark> first_marks_;
    std::vector<HeapMark> last_marks_;
    std::vector<std::string> stacks_;
    long first_mark_line_;
};

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    try {
        Soak soak(options);
        const bool same = soak.run();
        soak.report();
        return same ? 0 : 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "soak failed: %s\n", failure.what());
        return 1;
    }
}
