#include "bench/firmware/CommandTable.h"

#include <cstdio>
#include <string>

#include "bench/firmware/EmulatedBoard.h"
#include "bench/firmware/Goals.h"

namespace bench {
namespace {

constexpr int kRepeats = 5;
constexpr int kObjectsAhead[] = {100, 500, 1000};
constexpr const char* kLookupLine = "/led/write 1";
constexpr int kSerials = 15;  // every descriptor the console leaves free
constexpr std::size_t kPaddedBytes = 200;  // blanks behind kLookupLine, read and never parsed
constexpr const char* kVoltage = "1.234";

// The fewest instructions of a few runs of `line`: the first one may still pay for a growing
// heap. `after`, when given, is typed after each run without being counted.
Exchange best_of_runs(EmulatedBoard& board, const std::string& line, const std::string& after = "") {
    Exchange best{};
    for (int run = 0; run < kRepeats; ++run) {
        const Exchange exchange = board.exchange(line);
        if (exchange.halted) {
            std::fprintf(stderr, "kestrevane-bench: the board halted at '%s'\n", line.c_str());
            return exchange;
        }
        if (run == 0 || exchange.instructions < best.instructions) {
            best = exchange;
        }
        if (!after.empty() && board.exchange(after).halted) {
            std::fprintf(stderr, "kestrevane-bench: the board halted at '%s'\n", after.c_str());
            best.halted = true;
            return best;
        }
    }
    return best;
}

std::string shown(const std::string& line) { return line.empty() ? "(lone line feed: full listing)" : "`" + line + "`"; }

void print_header() {
    std::printf("| command | objects | instructions | waiting | wire time (cycles) | instructions: goal "
                "| latency (instructions) | latency / byte time: goal |\n");
    std::printf("|---|---:|---:|---:|---:|---|---:|---|\n");
}

// A command judged by its share of the wire time and its latency.
void print_row(const std::string& line, int objects, const Exchange& best, double latency_goal) {
    const uint64_t working = best.instructions - best.waiting;
    const double wire = wire_cycles(line.size() + 1 + best.answer.size() + 1);
    const double latency = static_cast<double>(best.latency) / wire_cycles(1);
    std::printf("| %s | %d | %llu | %llu | %.0f | %.2f %% of the wire <= %.0f %% (%s) | %llu | %.2f <= %.2f (%s) |\n",
                shown(line).c_str(), objects, static_cast<unsigned long long>(working),
                static_cast<unsigned long long>(best.waiting), wire, 100.0 * static_cast<double>(working) / wire,
                100.0 * kInstructionShare, verdict(working <= kInstructionShare * wire),
                static_cast<unsigned long long>(best.latency), latency, latency_goal,
                verdict(latency <= latency_goal));
}

// "/Base/clear", judged by its instructions in byte times against the objects it destroyed.
void print_clear_row(const std::string& line, int objects, const Exchange& once) {
    const uint64_t working = once.instructions - once.waiting;
    const double byte_times = static_cast<double>(working) / wire_cycles(1);
    const double goal = objects / kClearObjectsPerByteTime;
    std::printf("| %s | %d | %llu | %llu | %.0f | %.1f byte times <= %.1f (%s) | %llu | %.2f <= %.2f (%s) |\n",
                shown(line).c_str(), objects, static_cast<unsigned long long>(working),
                static_cast<unsigned long long>(once.waiting), wire_cycles(line.size() + 2), byte_times, goal,
                verdict(byte_times <= goal), static_cast<unsigned long long>(once.latency),
                static_cast<double>(once.latency) / wire_cycles(1), goal, verdict(once.latency <= goal * wire_cycles(1)));
}

bool run_row(EmulatedBoard& board, const std::string& line, int objects, double latency_goal = kLatencyGoal) {
    const Exchange best = best_of_runs(board, line);
    if (best.halted) return false;
    print_row(line, objects, best, latency_goal);
    return true;
}

bool made(EmulatedBoard& board, const std::string& line) {
    if (!board.exchange(line).halted) return true;
    std::fprintf(stderr, "kestrevane-bench: the board halted at '%s'\n", line.c_str());
    return false;
}

// Instructions of one console input byte: a line with kPaddedBytes more blanks, less the line.
double console_byte_cost(EmulatedBoard& board) {
    const Exchange plain = best_of_runs(board, kLookupLine);
    const Exchange padded = best_of_runs(board, kLookupLine + std::string(kPaddedBytes, ' '));
    if (plain.halted || padded.halted) return -1;
    return (static_cast<double>(padded.instructions - padded.waiting) -
            static_cast<double>(plain.instructions - plain.waiting)) / kPaddedBytes;
}

bool console_rows(EmulatedBoard& board) {
    const double alone = console_byte_cost(board);
    for (int i = 0; i < kSerials; ++i) {
        if (!made(board, "/Serial/new p9 p10 s" + std::to_string(i))) return false;
    }
    const double beside = console_byte_cost(board);
    for (int i = 0; i < kSerials; ++i) {
        if (!made(board, "/s" + std::to_string(i) + "/delete")) return false;
    }
    if (alone < 0 || beside < 0) return false;
    std::printf("\nThe console's input, instructions per byte (a line with %zu more blanks, less the line):\n\n"
                "| Serial objects | instructions per byte |\n|---:|---:|\n| 0 | %.1f |\n| %d | %.1f |\n\n"
                "Independent of other streams (within %.0f instruction): %s\n",
                kPaddedBytes, alone, kSerials, beside, kConsoleByteTolerance,
                verdict(beside - alone <= kConsoleByteTolerance));
    return true;
}

}  // namespace

bool command_table(const std::vector<uint8_t>& image) {
    std::string error;
    EmulatedBoard board(image, error);
    if (!error.empty()) {
        std::fprintf(stderr, "kestrevane-bench: %s\n", error.c_str());
        return false;
    }
    print_header();
    // The listing first, while there are no objects.
    if (!run_row(board, "", 0, kListingLatencyGoal)) return false;
    if (!run_row(board, "/DigitalOut/new LED1 led", 0)) return false;
    for (const char* line : {"/led/write 1", "/led/read"}) {
        if (!run_row(board, line, 0)) return false;
    }
    if (!made(board, "/PwmOut/new p21 pw") || !run_row(board, "/pw/write 0.3", 0) || !run_row(board, "/pw/read", 0)) {
        return false;
    }
    // A reading of a real voltage, so that its "%.17g" is paid for.
    if (!made(board, "/AnalogIn/new p15 ai") || board.probe(std::string("voltage p15 ") + kVoltage) != "ok" ||
        !run_row(board, "/ai/read", 0)) {
        return false;
    }
    if (!made(board, "/SPI/new p5 p6 p7 sp") || !run_row(board, "/sp/write 0x55", 0)) return false;

    // The lookup walks nothing: `led`, made first, lies behind every object made since.
    int ahead = 3;  // pw, ai, sp
    for (int target : kObjectsAhead) {
        for (; ahead < target; ++ahead) {
            char line[40];
            std::snprintf(line, sizeof line, "/DigitalOut/new LED2 f%07d", ahead);
            if (!made(board, line)) return false;
        }
        if (!run_row(board, kLookupLine, ahead)) return false;
    }
    const Exchange class_command = best_of_runs(board, "/Timer/new t", "/t/delete");
    if (class_command.halted) return false;
    print_row("/Timer/new t", ahead, class_command, kLatencyGoal);
    const int objects = ahead + kRepeats;  // the leds made by the second row
    if (!run_row(board, "", objects, kListingLatencyGoal) ||
        !run_row(board, "/Base/objects", objects, kListingLatencyGoal)) {
        return false;
    }
    const Exchange clear = board.exchange("/Base/clear");
    if (clear.halted) return false;
    print_clear_row("/Base/clear", objects, clear);

    if (!made(board, "/DigitalOut/new LED1 led") || !console_rows(board)) return false;
    // The stack's paint shows the deepest use since reset: start-up and every command above.
    std::printf("\nStack, deepest use and region (bytes): %s\n", board.probe("stack").c_str());
    return true;
}

}  // namespace bench
