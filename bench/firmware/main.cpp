// kestrevane-bench IMAGE SIM EMU: what one command costs the firmware, in instructions beside
// the time its bytes take on the wire; the image's memory; how many objects the heap holds;
// and commands per second through each engine beside the real board's limit.
// kestrevane-bench --profile IMAGE: where each command's instructions go, by function.

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/firmware/EmulatedBoard.h"
#include "bench/firmware/FunctionSymbols.h"
#include "tools/client/Client.h"
#include "tools/image/firmware_file.h"

namespace {

constexpr double kCoreHz = 96e6;
constexpr double kBitsPerByte = 10;  // start, 8 data, stop
constexpr double kInstructionBudget = 0.05;  // of the wire time
constexpr uint32_t kFlashBudget = 64 * 1024;
constexpr uint32_t kStaticRamBudget = 4 * 1024;
constexpr int kObjectTarget = 400;
constexpr int kObjectLimit = 5000;  // stops the count should the heap never run out
constexpr int kRepeats = 5;
constexpr int kThroughputCommands = 2000;
// For each answer through an engine: far beyond what any takes, even on a loaded machine.
constexpr std::chrono::seconds kAnswerLimit{30};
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

bool command_table(const std::vector<uint8_t>& image) {
    std::string error;
    bench::EmulatedBoard board(image, error);
    if (!error.empty()) {
        std::fprintf(stderr, "kestrevane-bench: %s\n", error.c_str());
        return false;
    }
    std::printf("| command | instructions | waiting | wire time (cycles) | instructions / wire |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    for (const Command& command : kCommands) {
        if (*command.setup != '\0') {
            board.exchange(command.setup);
        }
        // The fewest of a few runs: the first one may still pay for a growing heap.
        bench::Exchange best{};
        for (int run = 0; run < kRepeats; ++run) {
            const bench::Exchange exchange = board.exchange(command.line);
            if (exchange.halted) {
                std::fprintf(stderr, "kestrevane-bench: the board halted at '%s'\n", command.line);
                return false;
            }
            if (run == 0 || exchange.instructions < best.instructions) {
                best = exchange;
            }
        }
        const uint64_t working = best.instructions - best.waiting;
        const double wire = wire_cycles(std::string(command.line).size() + 1 + best.answer.size() + 1);
        const std::string shown = *command.line ? command.line : "(lone line feed: full listing)";
        std::printf("| `%s` | %llu | %llu | %.0f | %.2f %% (%s) |\n", shown.c_str(),
                    static_cast<unsigned long long>(working), static_cast<unsigned long long>(best.waiting), wire,
                    100.0 * static_cast<double>(working) / wire, verdict(working <= kInstructionBudget * wire));
    }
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

// Through the client library, as a host tool drives the engine: `engine` is the program and
// its arguments.
double commands_per_second(const std::vector<std::string>& engine) {
    try {
        kestrevane::ClientOptions options;
        options.timeout = kAnswerLimit;
        kestrevane::Client board = kestrevane::Client::start_board(
            engine.front(), std::vector<std::string>(engine.begin() + 1, engine.end()), options);
        board.call("/DigitalOut/new LED1 led");
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kThroughputCommands; ++i) {
            board.call("/led/write 1");
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        return kThroughputCommands / took.count();
    } catch (const kestrevane::ClientError& error) {
        std::fprintf(stderr, "kestrevane-bench: %s\n", error.what());
        return 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool profile = argc == 3 && std::string(argv[1]) == "--profile";
    if (argc != 4 && !profile) {
        std::fprintf(stderr, "usage: kestrevane-bench IMAGE KESTREVANE-SIM KESTREVANE-EMU\n"
                             "       kestrevane-bench --profile IMAGE\n");
        return 2;
    }
    const std::string image_path = argv[profile ? 2 : 1];
    std::vector<uint8_t> image;
    if (!image::read_file(image_path, image)) {
        std::fprintf(stderr, "kestrevane-bench: %s: cannot read\n", image_path.c_str());
        return 1;
    }
    if (profile) {
        std::printf("Instructions per function of each benchmarked command: %s\n", image_path.c_str());
        return profile_table(image) ? 0 : 1;
    }
    std::printf("Kestrevane firmware benchmark: %s\n\n", image_path.c_str());
    std::printf("Instructions per command in kestrevane-emu, from the line's first byte to the answer's line\n"
                "feed; busy waits on a peripheral apart. Wire time: the line and the answer at 115200 baud\n"
                "(10 bits a byte) in 96 MHz cycles. Budget: 5 %% of the wire time.\n\n");
    if (!command_table(image)) {
        return 1;
    }

    const image::MemoryUse use = image::memory_use(image);
    const int objects = objects_until_heap_exhausted(image);
    const std::string led_write = "/led/write 1\n";
    const double board_limit = kestrevane::kConsoleBaud / kBitsPerByte / static_cast<double>(led_write.size() + 1);
    const double sim_rate = commands_per_second({argv[2], "--clock", "virtual"});
    const double emu_rate = commands_per_second({argv[3], "--clock", "virtual", image_path});

    std::printf("\n| measure | value | budget |\n|---|---:|---|\n");
    std::printf("| flash | %u bytes | %u (%s) |\n", use.flash, kFlashBudget, verdict(use.flash <= kFlashBudget));
    std::printf("| static RAM (data + zero-initialised) | %u bytes | %u (%s) |\n", use.ram, kStaticRamBudget,
                verdict(use.ram <= kStaticRamBudget));
    std::printf("| `DigitalOut` objects with 8-character names before the heap is exhausted | %d | >= %d (%s) |\n",
                objects, kObjectTarget, verdict(objects >= kObjectTarget));
    std::printf("| `/led/write 1` per second, real board at 115200 baud | %.0f | the wire's limit |\n", board_limit);
    std::printf("| `/led/write 1` per second, kestrevane-sim | %.0f | |\n", sim_rate);
    std::printf("| `/led/write 1` per second, kestrevane-emu | %.0f | |\n", emu_rate);
    return 0;
}
