/*
 * Runs a fixed list of console commands on one emulated board and prints, for each, how its
 * instructions divide among the firmware's functions. The board reports executed blocks to a
 * callback, which adds them to a map by function name only while a flag is set, so setup and
 * warm-up runs stay out of the counts. Commands share the board and run in table order: the object
 * `led` made by one entry is the one later entries write and read.
 */
#include "bench/firmware/Profile.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>

#include "bench/firmware/EmulatedBoard.h"
#include "bench/firmware/FunctionSymbols.h"

namespace bench {
namespace {

// A command without filler objects runs four times uncounted, then once counted.
constexpr int kRepeats = 5;
constexpr double kProfileShown = 0.01;  // functions below this share of a command are summed

// The strings are dereferenced to test for emptiness, so an entry uses "" and not a null pointer
// for a part it does without.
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

// Names that do not demangle, such as those of C functions, come back unchanged. The demangler's
// buffer is from malloc, so it is copied before the free; freeing its null result on failure does
// nothing.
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
    struct Counts {
        uint64_t all = 0;
        uint64_t in_latency = 0;  // between the line feed's read and the answer's first byte
    };
    std::map<std::string, Counts> by_function;
    bool profiling = false;
    // The callback holds references to the symbols, the map and the flag, so these are declared
    // before the board and outlive it.
    EmulatedBoard board(image, error, [&](uint32_t address, uint32_t instructions, bool in_latency) {
        if (profiling) {
            const FunctionSymbol* function = symbols.at(address);
            Counts& counts = by_function[function ? function->name : "(outside every function)"];
            counts.all += instructions;
            counts.in_latency += in_latency ? instructions : 0;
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
        // Names run from f0000000 to f0000999 for 1000 objects, all distinct and 8 characters
        // long.
        for (int i = 0; i < command.objects; ++i) {
            char line[40];
            std::snprintf(line, sizeof line, "/DigitalOut/new LED2 f%07d", i);
            board.exchange(line);
        }
        // Dropped here, just before the flag goes up, so that no counts of the previous command
        // remain.
        by_function.clear();
        profiling = true;
        const Exchange exchange = board.exchange(command.line);
        profiling = false;
        if (exchange.halted) {
            std::fprintf(stderr, "kestrevane-bench: the board halted at '%s'\n", command.line);
            return false;
        }
        std::vector<std::tuple<uint64_t, uint64_t, std::string>> ranked;
        for (const auto& [name, counts] : by_function) {
            ranked.emplace_back(counts.all, counts.in_latency, name);
        }
        // Sorting through reverse iterators puts the largest total first; equal totals are ordered
        // by their latency share.
        std::sort(ranked.rbegin(), ranked.rend());
        std::printf("\n`%s`: %llu instructions (%llu waiting), %llu of them in the latency\n\n"
                    "| function | instructions | share | in the latency |\n|---|---:|---:|---:|\n",
                    *command.line ? command.line : "(lone line feed: full listing)",
                    static_cast<unsigned long long>(exchange.instructions),
                    static_cast<unsigned long long>(exchange.waiting), static_cast<unsigned long long>(exchange.latency));
        Counts rest;
        for (const auto& [all, in_latency, name] : ranked) {
            const double share = static_cast<double>(all) / static_cast<double>(exchange.instructions);
            // A function is folded away only if it is small in both columns: with a latency of
            // 2000 instructions, one at 0.5 % of the total but with 30 in the latency keeps its
            // row. With a latency of 0 nothing is folded, as no count is below 0.
            if (share < kProfileShown && in_latency < kProfileShown * static_cast<double>(exchange.latency)) {
                rest.all += all;
                rest.in_latency += in_latency;
                continue;
            }
            std::printf("| `%s` | %llu | %.1f %% | %llu |\n", readable(name).c_str(), static_cast<unsigned long long>(all),
                        100.0 * share, static_cast<unsigned long long>(in_latency));
        }
        std::printf("| (the rest) | %llu | | %llu |\n", static_cast<unsigned long long>(rest.all),
                    static_cast<unsigned long long>(rest.in_latency));
    }
    return true;
}

}  // namespace bench
