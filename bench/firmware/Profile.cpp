#include "bench/firmware/Profile.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/firmware/EmulatedBoard.h"
#include "bench/firmware/FunctionSymbols.h"

namespace bench {
namespace {

constexpr int kRepeats = 5;
constexpr double kProfileShown = 0.01;  // functions below this share of a command are summed

struct Command {
    const char* setup;  // a line typed first, once; empty for none
    const char* probe;  // then a probe request; empty for none
    const char* line;
    // DigitalOut objects made just before the counted run, which is then the only one: for a
    // command that destroys them.
    int objects = 0;
};

// In this order, so that the listing sees no objects.
const Command kCommands[] = {
    {"", "", ""},  // the full listing
    {"", "", "/DigitalOut/new LED1 led"},
    {"", "", "/led/write 1"},
    {"", "", "/led/read"},
    {"/PwmOut/new p21 pw", "", "/pw/write 0.3"},
    {"", "", "/pw/read"},
    {"/AnalogIn/new p15 ai", "voltage p15 1.234", "/ai/read"},
    {"/SPI/new p5 p6 p7 sp", "", "/sp/write 0x55"},
    {"", "", "/Base/clear", 1000},
};

std::string readable(const std::string& name) {
    int status = 0;
    char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    const std::string shown = status == 0 ? plain : name;
    std::free(plain);
    return shown;
}

}  // namespace

bool profile_table(const std::vector<uint8_t>& image) {
    std::string error;
    const FunctionSymbols symbols(image, error);
    if (!error.empty()) {
        std::fprintf(stderr, "kestrevane-bench: %s\n", error.c_str());
        return false;
    }
    std::map<std::string, uint64_t> by_function;
    bool profiling = false;
    EmulatedBoard board(image, error, [&](uint32_t address, uint32_t instructions) {
        if (profiling) {
            const FunctionSymbol* function = symbols.at(address);
            by_function[function ? function->name : "(outside every function)"] += instructions;
        }
    });
    if (!error.empty()) {
        std::fprintf(stderr, "kestrevane-bench: %s\n", error.c_str());
        return false;
    }
    for (const Command& command : kCommands) {
        if (*command.setup != '\0') {
            board.exchange(command.setup);
        }
        if (*command.probe != '\0') {
            board.probe(command.probe);
        }
        for (int run = 0; command.objects == 0 && run + 1 < kRepeats; ++run) {
            board.exchange(command.line);
        }
        for (int i = 0; i < command.objects; ++i) {
            char line[40];
            std::snprintf(line, sizeof line, "/DigitalOut/new LED2 f%07d", i);
            board.exchange(line);
        }
        by_function.clear();
        profiling = true;
        const Exchange exchange = board.exchange(command.line);
        profiling = false;
        if (exchange.halted) {
            std::fprintf(stderr, "kestrevane-bench: the board halted at '%s'\n", command.line);
            return false;
        }
        std::vector<std::pair<uint64_t, std::string>> ranked;
        for (const auto& [name, count] : by_function) {
            ranked.emplace_back(count, name);
        }
        std::sort(ranked.rbegin(), ranked.rend());
        std::printf("\n`%s`: %llu instructions (%llu waiting)\n\n| function | instructions | share |\n|---|---:|---:|\n",
                    *command.line ? command.line : "(lone line feed: full listing)",
                    static_cast<unsigned long long>(exchange.instructions),
                    static_cast<unsigned long long>(exchange.waiting));
        uint64_t rest = 0;
        for (const auto& [count, name] : ranked) {
            const double share = static_cast<double>(count) / static_cast<double>(exchange.instructions);
            if (share < kProfileShown) {
                rest += count;
                continue;
            }
            std::printf("| `%s` | %llu | %.1f %% |\n", readable(name).c_str(), static_cast<unsigned long long>(count),
                        100.0 * share);
        }
        std::printf("| (the rest) | %llu | |\n", static_cast<unsigned long long>(rest));
    }
    return true;
}

}  // namespace bench
