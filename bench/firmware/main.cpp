// kestrevane-bench IMAGE SIM EMU: what one command costs the firmware, in instructions beside
// the time its bytes take on the wire; the image's memory; how many objects the heap holds;
// and commands per second through each engine beside the real board's limit.
// kestrevane-bench --profile IMAGE: where each command's instructions go, by function.

#include <cxxabi.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/firmware/EmulatedBoard.h"
#include "bench/firmware/FunctionSymbols.h"
#include "tools/client/BoardProcess.h"
#include "tools/client/ClientError.h"
#include "tools/client/Console.h"
#include "tools/image/firmware_file.h"
#include "tools/version.h"

namespace {

constexpr double kCoreHz = 96e6;
constexpr double kBitsPerByte = 10;  // start, 8 data, stop
constexpr double kInstructionBudget = 0.05;  // of the wire time
constexpr uint32_t kFlashBudget = 64 * 1024;
constexpr uint32_t kStaticRamBudget = 4 * 1024;
constexpr int kObjectTarget = 1000;
constexpr int kObjectLimit = 5000;  // stops the count should the heap never run out
constexpr int kRepeats = 5;
constexpr int kObjectsInFront = 500;
constexpr const char* kLookupLine = "/led/write 1";
constexpr const char* kStreamLine = "/led/write 1";
constexpr int kStreamLines = 20000;
constexpr int kStreamRuns = 3;
// For a stream's bytes through an engine: far beyond what any takes, even on a loaded machine.
constexpr std::chrono::seconds kStreamLimit{120};
constexpr std::chrono::seconds kShutdownWait{5};
constexpr double kSimSpeedup = 100;  // times the board's own rate
constexpr double kEmuSpeedup = 10;
constexpr double kProfileShown = 0.01;  // functions below this share of a command are summed

struct Command {
    const char* setup;  // a line typed first, once; empty for none
    const char* line;
};

// In this order, so that the listing sees no objects.
const Command kCommands[] = {
    {"", ""},  // the full listing
    {"", "/DigitalOut/new LED1 led"},
    {"", "/led/write 1"},
    {"", "/led/read"},
    {"/PwmOut/new p21 pw", "/pw/write 0.5"},
    {"/AnalogIn/new p15 ai", "/ai/read"},
    {"/SPI/new p5 p6 p7 sp", "/sp/write 0x55"},
};

double wire_cycles(std::size_t bytes) {
    return static_cast<double>(bytes) * kBitsPerByte / kestrevane::kConsoleBaud * kCoreHz;
}

const char* verdict(bool met) {
    return met ? "met" : "MISSED";
}

// The fewest instructions of a few runs of `line`: the first one may still pay for a growing
// heap. Halted when the board halted.
bench::Exchange best_of_runs(bench::EmulatedBoard& board, const char* line) {
    bench::Exchange best{};
    for (int run = 0; run < kRepeats; ++run) {
        const bench::Exchange exchange = board.exchange(line);
        if (exchange.halted) {
            std::fprintf(stderr, "kestrevane-bench: the board halted at '%s'\n", line);
            return exchange;
        }
        if (run == 0 || exchange.instructions < best.instructions) {
            best = exchange;
        }
    }
    return best;
}

void print_row(const std::string& shown, const std::string& line, const bench::Exchange& best) {
    const uint64_t working = best.instructions - best.waiting;
    const double wire = wire_cycles(line.size() + 1 + best.answer.size() + 1);
    std::printf("| %s | %llu | %llu | %.0f | %.2f %% (%s) | %llu | %.2f |\n", shown.c_str(),
                static_cast<unsigned long long>(working), static_cast<unsigned long long>(best.waiting), wire,
                100.0 * static_cast<double>(working) / wire, verdict(working <= kInstructionBudget * wire),
                static_cast<unsigned long long>(best.latency), static_cast<double>(best.latency) / wire_cycles(1));
}

bool command_table(const std::vector<uint8_t>& image) {
    std::string error;
    bench::EmulatedBoard board(image, error);
    if (!error.empty()) {
        std::fprintf(stderr, "kestrevane-bench: %s\n", error.c_str());
        return false;
    }
    std::printf("| command | instructions | waiting | wire time (cycles) | instructions / wire "
                "| latency (instructions) | latency / byte time |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    for (const Command& command : kCommands) {
        if (*command.setup != '\0') {
            board.exchange(command.setup);
        }
        const bench::Exchange best = best_of_runs(board, command.line);
        if (best.halted) {
            return false;
        }
        const std::string shown = *command.line ? std::string("`") + command.line + "`" : "(lone line feed: full listing)";
        print_row(shown, command.line, best);
    }
    // The object list is walked from the newest object: `led`, made first, now lies behind
    // every other one.
    for (int made = 0; made < kObjectsInFront; ++made) {
        char line[40];
        std::snprintf(line, sizeof line, "/DigitalOut/new LED2 f%07d", made);
        if (board.exchange(line).halted) {
            std::fprintf(stderr, "kestrevane-bench: the board halted making objects\n");
            return false;
        }
    }
    const bench::Exchange behind = best_of_runs(board, kLookupLine);
    if (behind.halted) {
        return false;
    }
    print_row(std::string("`") + kLookupLine + "` behind " + std::to_string(kObjectsInFront) + " more objects", kLookupLine,
              behind);
    // The stack's paint shows the deepest use since reset: start-up and every command above.
    std::printf("\nStack, deepest use and region (bytes): %s\n", board.probe("stack").c_str());
    return true;
}

std::string readable(const std::string& name) {
    int status = 0;
    char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    const std::string shown = status == 0 ? plain : name;
    std::free(plain);
    return shown;
}

// The same commands as the table, each after the same warm-up runs, with its instructions
// under the functions that ran them.
bool profile_table(const std::vector<uint8_t>& image) {
    std::string error;
    const bench::FunctionSymbols symbols(image, error);
    if (!error.empty()) {
        std::fprintf(stderr, "kestrevane-bench: %s\n", error.c_str());
        return false;
    }
    std::map<std::string, uint64_t> by_function;
    bool profiling = false;
    bench::EmulatedBoard board(image, error, [&](uint32_t address, uint32_t instructions) {
        if (profiling) {
            const bench::FunctionSymbol* function = symbols.at(address);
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
        for (int run = 0; run + 1 < kRepeats; ++run) {
            board.exchange(command.line);
        }
        by_function.clear();
        profiling = true;
        const bench::Exchange exchange = board.exchange(command.line);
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

int objects_until_heap_exhausted(const std::vector<uint8_t>& image) {
    std::string error;
    bench::EmulatedBoard board(image, error);
    if (!error.empty()) {
        return -1;
    }
    int made = 0;
    while (made < kObjectLimit) {
        char name[16];
        std::snprintf(name, sizeof name, "d%07d", made);
        const bench::Exchange exchange = board.exchange(std::string("/DigitalOut/new LED1 ") + name);
        if (exchange.halted || exchange.answer != name) {
            break;
        }
        ++made;
    }
    return made;
}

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

// Lines per second through an engine as its users run it, on a pipelined stream: a thread of
// its own writes every line at once while the answers are read as they come; the median of a
// few streams. 0 when an answer is not the expected one. `engine`: the program and its
// arguments.
double pipelined_lines_per_second(const std::vector<std::string>& engine) {
    std::string stream;
    for (int i = 0; i < kStreamLines; ++i) {
        stream += kStreamLine;
        stream += '\n';
    }
    try {
        kestrevane::BoardProcess board(engine.front(), std::vector<std::string>(engine.begin() + 1, engine.end()),
                                       kShutdownWait);
        board.wait_until_serving(kestrevane::HostClock::now() + kStreamLimit);
        const auto made_by = kestrevane::HostClock::now() + kStreamLimit;
        std::string made;
        const bool asked = board.send("/DigitalOut/new LED1 led\n", made_by);
        while (asked && made.find('\n') == std::string::npos) {
            const std::optional<std::string> bytes = board.receive(made_by);
            if (!bytes || bytes->empty()) break;
            made += *bytes;
        }
        if (made != "led\n") {
            throw kestrevane::ClientError(engine.front() + ": no LED to write");
        }
        std::vector<double> rates;
        for (int run = 0; run < kStreamRuns; ++run) {
            const auto start = kestrevane::HostClock::now();
            const auto deadline = start + kStreamLimit;
            bool sent = false;
            std::thread writer([&] {
                try {
                    sent = board.send(stream, deadline);
                } catch (const kestrevane::ClientError&) {
                    sent = false;  // the board went away: the answers tell
                }
            });
            const bool answered = empty_answers(board, kStreamLines, deadline);
            writer.join();
            const std::chrono::duration<double> took = kestrevane::HostClock::now() - start;
            if (!sent || !answered) {
                throw kestrevane::ClientError(engine.front() + ": a line of the stream went unanswered");
            }
            rates.push_back(kStreamLines / took.count());
        }
        std::sort(rates.begin(), rates.end());
        return rates[rates.size() / 2];
    } catch (const kestrevane::ClientError& error) {
        std::fprintf(stderr, "kestrevane-bench: %s\n", error.what());
        return 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string image_path, sim, emu;
    bool profile = false;
    CLI::App app("What one command costs the firmware, its memory, and the engines' speed, as one table.",
                 "kestrevane-bench");
    app.set_help_flag("-h,--help", "this text");
    app.set_version_flag("--version", std::string("kestrevane-bench ") + kestrevane::kVersion, "the program's version");
    app.add_flag("--profile", profile, "instead: where each command's instructions go, by function");
    app.add_option("IMAGE", image_path, "the firmware image (.elf for --profile)")->required();
    app.add_option("KESTREVANE-SIM", sim, "the native engine");
    app.add_option("KESTREVANE-EMU", emu, "the emulator");
    try {
        app.parse(argc, argv);
        if (!profile && (sim.empty() || emu.empty())) throw CLI::ValidationError("KESTREVANE-SIM and KESTREVANE-EMU are required");
    } catch (const CLI::CallForHelp&) {
        std::printf("%s", app.help().c_str());
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::printf("%s\n", version.what());
        return 0;
    } catch (const CLI::ParseError& refused) {
        std::fprintf(stderr, "kestrevane-bench: %s (kestrevane-bench --help shows the usage)\n", refused.what());
        return 2;
    }
    std::vector<uint8_t> image;
    const std::string unreadable = image::read_image(image_path, image);
    if (!unreadable.empty()) {
        std::fprintf(stderr, "kestrevane-bench: %s: %s\n", image_path.c_str(), unreadable.c_str());
        return 2;
    }
    if (profile) {
        std::printf("Instructions per function of each benchmarked command: %s\n", image_path.c_str());
        return profile_table(image) ? 0 : 1;
    }
    std::printf("Kestrevane firmware benchmark: %s\n\n", image_path.c_str());
    std::printf("Instructions per command in kestrevane-emu, from the line's first byte through to the\n"
                "firmware's next line read; busy waits on a peripheral apart. Wire time: the line and the\n"
                "answer at 115200 baud (10 bits a byte) in 96 MHz cycles. Budget: 5 %% of the wire time.\n"
                "Latency: from reading the line feed to writing the answer's first byte, in instructions\n"
                "(about cycles) and in byte times at 115200 baud (%.0f cycles).\n\n",
                wire_cycles(1));
    if (!command_table(image)) {
        return 1;
    }

    const image::MemoryUse use = image::memory_use(image);
    const int objects = objects_until_heap_exhausted(image);
    // A pipelined stream keeps the board's input wire busy: the line and its line feed.
    const double board_rate = kestrevane::kConsoleBaud / kBitsPerByte / static_cast<double>(std::strlen(kStreamLine) + 1);
    const double sim_rate = pipelined_lines_per_second({sim, "--clock", "virtual"});
    const double emu_rate = pipelined_lines_per_second({emu, "--clock", "virtual", image_path});

    std::printf("\n| measure | value | budget |\n|---|---:|---|\n");
    std::printf("| flash | %u bytes | %u (%s) |\n", use.flash, kFlashBudget, verdict(use.flash <= kFlashBudget));
    std::printf("| static RAM (data + zero-initialised) | %u bytes | %u (%s) |\n", use.ram, kStaticRamBudget,
                verdict(use.ram <= kStaticRamBudget));
    std::printf("| `DigitalOut` objects with 8-character names before the heap is exhausted | %d | >= %d (%s) |\n",
                objects, kObjectTarget, verdict(objects >= kObjectTarget));
    std::printf("| `%s` lines per second, real board at 115200 baud | %.0f | the wire's limit |\n", kStreamLine,
                board_rate);
    std::printf("| `%s` lines per second, kestrevane-sim (%d pipelined, median of %d) | %.0f (%.0f x the board) "
                "| >= %.0f x (%s) |\n",
                kStreamLine, kStreamLines, kStreamRuns, sim_rate, sim_rate / board_rate, kSimSpeedup,
                verdict(sim_rate >= kSimSpeedup * board_rate));
    std::printf("| `%s` lines per second, kestrevane-emu (%d pipelined, median of %d) | %.0f (%.1f x the board) "
                "| >= %.0f x (%s) |\n",
                kStreamLine, kStreamLines, kStreamRuns, emu_rate, emu_rate / board_rate, kEmuSpeedup,
                verdict(emu_rate >= kEmuSpeedup * board_rate));
    return 0;
}
