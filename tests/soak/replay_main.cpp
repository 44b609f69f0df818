// kestrevane-replay: every input of a fuzz corpus typed into two engines in step (each input on
// fresh boards, cut into lines at its line feeds), every answer and the probe's readings after
// each input compared, generated names read as obj%08X. Before each line the far ends of UART1
// to UART3 send a byte, so that a getc on those ports finds one. A line that leaves a board
// waiting for input with its answer missing (a getc on the console takes the next line's
// bytes), or blinking in its fatal stop, is known at once from the probe's `state`; it must do
// so in both engines alike, and both then start afresh. A line answered with more lines than
// it asks for, or a board that stops or loses its probe unexpectedly, loses step: the line is
// reported, both start afresh and the run fails. Only a board that hangs costs the guard.
// Prints the inputs and lines replayed, the differences and lost steps, and the stack's
// deepest use over all inputs where an engine measures it.
//
//   kestrevane-replay --engine CMD --engine CMD FILE...

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "tests/soak/EngineRun.h"
#include "tests/soak/normalize.h"
#include "tools/parse_command_line.h"
#include "tools/version.h"

namespace {

// Only against a hang: a line that stalls waits this long in each engine.
constexpr std::chrono::seconds kStallLimit{10};

const char* const kReadings[] = {"dac",         "pwm",         "lcd",         "level LED1",  "level LED2",
                                 "level LED3",  "level LED4",  "uart 1 sent", "uart 2 sent", "uart 3 sent",
                                 "uart 1 baud", "uart 2 baud", "uart 3 baud", "spi 0 log",   "spi 1 log",
                                 "state"};
constexpr int kFarEnds = 3;

std::string shown(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        char escaped[8];
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    return out;
}

std::vector<std::string> lines_of(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class Replay {
public:
    explicit Replay(std::vector<std::string> engines) : engines_(std::move(engines)) {}

    void input(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        start();
        ++inputs_;
        std::size_t number = 0;
        for (const std::string& line : lines_of(bytes)) {
            ++number;
            ++lines_;
            const std::string where = file + " line " + std::to_string(number) + " " + shown(line);
            std::vector<std::string> answers;
            try {
                for (int uart = 1; uart <= kFarEnds; ++uart) ask("uart " + std::to_string(uart) + " send U");
                // Both at once: a line that stalls costs the stall limit once, not once per engine.
                std::vector<std::future<std::string>> pending;
                for (auto& run : runs_) pending.push_back(std::async(std::launch::async, typed, std::ref(*run), line));
                for (auto& answer : pending) answers.push_back(answer.get());
            } catch (const soak::RunFailure& failure) {
                lose_step(where, failure.what());
                continue;
            }
            if (!same(where, answers)) return;  // the boards have parted: the rest says nothing more
            if (answers[0] == kStalled) {
                ++stalls_;
                std::fprintf(stderr, "replay: stalled alike at %s\n", where.c_str());
                start();
            } else if (const std::string* engine = out_of_step()) {
                lose_step(where, *engine + " sent more than one command's answer: " + shown(answers[0]));
            } else if (left_at_rest(answers[0])) {
                ++at_rest_;
                start();
            }
        }
        try {
            for (const char* request : kReadings) {
                if (!same(file + " reading " + request, ask(request))) return;
            }
        } catch (const soak::RunFailure& failure) {
            lose_step(file + " readings", failure.what());
            return;
        }
        for (auto& run : runs_) {
            const std::string stack = run->probe("stack");
            if (stack.rfind("error:", 0) == 0) continue;
            const unsigned long deepest = std::stoul(stack);
            if (deepest > deepest_stack_) {
                deepest_stack_ = deepest;
                deepest_input_ = file;
                stack_size_ = stack.substr(stack.find(' ') + 1);
            }
        }
    }

    int report() const {
        std::printf("replay: %d inputs, %d lines (%d left both boards waiting or blinking, %d stalled alike in both "
                    "engines), %d difference%s, %d lost step%s\n",
                    inputs_, lines_, at_rest_, stalls_, differences_, differences_ == 1 ? "" : "s", lost_steps_,
                    lost_steps_ == 1 ? "" : "s");
        if (deepest_stack_ > 0) {
            std::printf("replay: stack deepest use %lu of %s bytes, by %s\n", deepest_stack_, stack_size_.c_str(),
                        deepest_input_.c_str());
        }
        return differences_ == 0 && lost_steps_ == 0 ? 0 : 1;
    }

private:
    static constexpr const char* kStalled = "<stalled>";

    // Fresh boards in both engines: each takes the spare it has started meanwhile.
    void start() {
        if (runs_.empty()) {
            for (const std::string& engine : engines_) runs_.push_back(std::make_unique<soak::EngineRun>(engine, kStallLimit));
            return;
        }
        for (auto& run : runs_) run->restart();
    }

    static std::string typed(soak::EngineRun& run, const std::string& line) {
        try {
            std::string all;
            for (const std::string& answer : run.type(line)) all += soak::normalize_names(answer) + "\n";
            return all;
        } catch (const soak::RunFailure&) {
            return kStalled;
        }
    }

    // The board's state in place of a missing answer: "<waiting uart 3>", "<blinking>".
    static bool left_at_rest(const std::string& answers) {
        return answers.find("<waiting uart ") != std::string::npos || answers.find("<blinking>") != std::string::npos;
    }

    // The engine whose board sent more than the last line asked for, if any.
    const std::string* out_of_step() const {
        for (const auto& run : runs_) {
            if (run->out_of_step()) return &run->name();
        }
        return nullptr;
    }

    // The boards can no longer be trusted to be in step: say where, and start both afresh.
    void lose_step(const std::string& where, const std::string& why) {
        ++lost_steps_;
        std::fprintf(stderr, "replay: lost step at %s: %s; both boards start afresh\n", where.c_str(), why.c_str());
        start();
    }

    std::vector<std::string> ask(const std::string& request) {
        std::vector<std::string> answers;
        for (auto& run : runs_) answers.push_back(run->probe(request));
        return answers;
    }

    bool same(const std::string& where, const std::vector<std::string>& answers) {
        for (std::size_t i = 1; i < answers.size(); ++i) {
            if (answers[i] != answers[0]) {
                ++differences_;
                std::fprintf(stderr, "difference at %s\n  %s: %s\n  %s: %s\n", where.c_str(), runs_[0]->name().c_str(),
                             shown(answers[0]).c_str(), runs_[i]->name().c_str(), shown(answers[i]).c_str());
                return false;
            }
        }
        return true;
    }

    std::vector<std::string> engines_;
    std::vector<std::unique_ptr<soak::EngineRun>> runs_;
    int inputs_ = 0;
    int lines_ = 0;
    int differences_ = 0;
    int stalls_ = 0;
    int at_rest_ = 0;
    int lost_steps_ = 0;
    unsigned long deepest_stack_ = 0;
    std::string deepest_input_;
    std::string stack_size_;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> engines;
    std::vector<std::string> files;
    CLI::App app("Every input of a fuzz corpus through two engines in step; every answer and probe reading "
                 "must agree.",
                 "kestrevane-replay");
    app.set_help_flag("-h,--help", "this text");
    app.set_version_flag("--version", std::string("kestrevane-replay ") + kestrevane::kVersion, "the program's version");
    app.add_option("--engine", engines, "an engine's command line; twice")
        ->required()
        ->allow_extra_args(false)
        ->type_name("CMD");
    app.add_option("files", files, "the corpus's inputs")->required()->expected(1, -1)->check(CLI::ExistingFile)->type_name("FILE");
    if (const auto ended = kestrevane::parse_command_line(app, argc, argv)) return *ended;
    if (engines.size() != 2) {
        std::fprintf(stderr, "kestrevane-replay: --engine must be given twice (kestrevane-replay --help shows the usage)\n");
        return 2;
    }
    std::sort(files.begin(), files.end());
    try {
        Replay replay(engines);
        for (const std::string& file : files) replay.input(file);
        return replay.report();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "replay failed: %s\n", failure.what());
        return 1;
    }
}
