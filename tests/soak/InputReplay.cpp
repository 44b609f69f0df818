#include "tests/soak/InputReplay.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>

#include "tests/soak/normalize.h"

namespace soak {
namespace {

// Only against a hang: a line that stalls waits this long in each engine.
constexpr std::chrono::seconds kStallLimit{10};

const char* const kReadings[] = {"dac",         "pwm",         "lcd",         "level LED1",  "level LED2",
                                 "level LED3",  "level LED4",  "uart 1 sent", "uart 2 sent", "uart 3 sent",
                                 "uart 1 baud", "uart 2 baud", "uart 3 baud", "spi 0 log",   "spi 1 log",
                                 "state"};
constexpr int kFarEnds = 3;
constexpr const char* kStalled = "<stalled>";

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

// The board's state in place of a missing answer: "<waiting uart 3>", "<blinking>".
bool left_at_rest(const std::string& answers) {
    return answers.find("<waiting uart ") != std::string::npos || answers.find("<blinking>") != std::string::npos;
}

// Each far end sends a byte before the line, so that a getc on its port finds one.
void feed_far_ends(EngineRun& run) {
    for (int uart = 1; uart <= kFarEnds; ++uart) run.probe("uart " + std::to_string(uart) + " send U");
}

}  // namespace

InputReplay::InputReplay(std::vector<std::string> engines) : engines_(std::move(engines)) {}

InputReport InputReplay::replay(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    InputReport report;
    start();
    std::size_t number = 0;
    for (const std::string& line : lines_of(bytes)) {
        ++number;
        ++report.lines;
        const std::string where = file + " line " + std::to_string(number) + " " + shown(line);
        std::vector<std::string> answers;
        try {
            // Both at once: a line that stalls costs the stall limit once, not once per engine.
            std::vector<std::future<std::string>> pending;
            for (auto& run : runs_) {
                pending.push_back(std::async(std::launch::async, [&run, &line] {
                    feed_far_ends(*run);
                    return typed(*run, line);
                }));
            }
            for (auto& answer : pending) answers.push_back(answer.get());
        } catch (const RunFailure& failure) {
            lose_step(report, where, failure.what());
            continue;
        }
        if (!same(report, where, answers)) return report;  // the boards have parted: the rest says nothing more
        if (answers[0] == kStalled) {
            ++report.stalls;
            report.messages += "replay: stalled alike at " + where + "\n";
            start();
        } else if (const std::string* engine = out_of_step()) {
            lose_step(report, where, *engine + " sent more than one command's answer: " + shown(answers[0]));
        } else if (left_at_rest(answers[0])) {
            ++report.at_rest;
            start();
        }
    }
    try {
        for (const char* request : kReadings) {
            if (!same(report, file + " reading " + request, ask(request))) return report;
        }
    } catch (const RunFailure& failure) {
        lose_step(report, file + " readings", failure.what());
        return report;
    }
    measure_stack(report);
    return report;
}

void InputReplay::measure_stack(InputReport& report) {
    for (auto& run : runs_) {
        const std::string stack = run->read("stack");
        if (stack.rfind("error:", 0) == 0) continue;
        const unsigned long deepest = std::stoul(stack);
        if (deepest > report.deepest_stack) {
            report.deepest_stack = deepest;
            report.stack_size = stack.substr(stack.find(' ') + 1);
        }
    }
}

// Fresh boards in both engines: each takes the spare it has started meanwhile, or keeps a
// board that is still as it started.
void InputReplay::start() {
    if (runs_.empty()) {
        for (const std::string& engine : engines_) runs_.push_back(std::make_unique<EngineRun>(engine, kStallLimit));
        return;
    }
    for (auto& run : runs_) run->restart();
}

std::string InputReplay::typed(EngineRun& run, const std::string& line) {
    try {
        std::string all;
        for (const std::string& answer : run.type(line)) all += normalize_names(answer) + "\n";
        return all;
    } catch (const RunFailure&) {
        return kStalled;
    }
}

// The engine whose board sent more than the last line asked for, if any.
const std::string* InputReplay::out_of_step() const {
    for (const auto& run : runs_) {
        if (run->out_of_step()) return &run->name();
    }
    return nullptr;
}

// The boards can no longer be trusted to be in step: say where, and start both afresh.
void InputReplay::lose_step(InputReport& report, const std::string& where, const std::string& why) {
    ++report.lost_steps;
    report.messages += "replay: lost step at " + where + ": " + why + "; both boards start afresh\n";
    start();
}

std::vector<std::string> InputReplay::ask(const std::string& reading) {
    std::vector<std::string> answers;
    for (auto& run : runs_) answers.push_back(run->read(reading));
    return answers;
}

bool InputReplay::same(InputReport& report, const std::string& where, const std::vector<std::string>& answers) {
    for (std::size_t i = 1; i < answers.size(); ++i) {
        if (answers[i] != answers[0]) {
            ++report.differences;
            report.messages += "difference at " + where + "\n  " + runs_[0]->name() + ": " + shown(answers[0]) +
                               "\n  " + runs_[i]->name() + ": " + shown(answers[i]) + "\n";
            return false;
        }
    }
    return true;
}

}  // namespace soak
