// kestrevane-bench IMAGE SIM EMU: what one command costs the firmware, in instructions beside
// the time its bytes take on the wire, with and without many objects; the image's memory; how
// many objects the heap holds; and lines per second through each engine, all judged against
// their goals (Goals.h).
// kestrevane-bench --profile IMAGE: where each command's instructions go, by function.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/firmware/CommandTable.h"
#include "bench/firmware/EmulatedBoard.h"
#include "bench/firmware/EngineRates.h"
#include "bench/firmware/Goals.h"
#include "bench/firmware/Profile.h"
#include "tools/parse_command_line.h"
#include "tools/image/firmware_file.h"
#include "tools/version.h"

namespace {

using namespace bench;

// Five times the goal of 1000 objects; a printed result of 5000 means this limit ended the count,
// not the heap.
constexpr int kObjectLimit = 5000;  // stops the count should the heap never run out

// The one-minute average, or -1 where the system gives none; the report then prints -1.0.
double load_average() {
    double load = 0;
    return getloadavg(&load, 1) == 1 ? load : -1;
}

// Counts on a board of its own, so no objects from the command table take up heap. Returns -1 if
// the board cannot start, which the report prints and judges as MISSED.
int objects_until_heap_exhausted(const std::vector<uint8_t>& image) {
    std::string error;
    EmulatedBoard board(image, error);
    if (!error.empty()) {
        return -1;
    }
    int made = 0;
    while (made < kObjectLimit) {
        char name[16];
        // One letter and seven digits give the 8 characters that the object goal assumes, and a
        // new name each time.
        std::snprintf(name, sizeof name, "d%07d", made);
        const Exchange exchange = board.exchange(std::string("/DigitalOut/new LED1 ") + name);
        // A successful creation answers with the new object's name, so any other answer, or a
        // halt, ends the count. The failed attempt is not included.
        if (exchange.halted || exchange.answer != name) {
            break;
        }
        ++made;
    }
    return made;
}

// All measuring is done before the first row is printed, and the two load readings enclose the
// engine runs alone, not the object count.
void print_measures(const std::vector<uint8_t>& image, const std::string& sim, const std::string& emu,
                    const std::string& image_path) {
    const image::MemoryUse use = image::memory_use(image);
    const int objects = objects_until_heap_exhausted(image);
    // A pipelined stream keeps the board's input wire busy: the line and its line feed.
    const double board_rate = kestrevane::kConsoleBaud / kBitsPerByte / static_cast<double>(std::strlen(kStreamLine) + 1);
    // Pipelined: the far end waits for room in the console's receive FIFO, or bytes are lost.
    const double load_before = load_average();
    // The native engine is started without an image; the emulator below gets the image's path for
    // its own process and the bytes for the bare run in this one.
    const double sim_rate = engine_lines_per_second({sim, "--clock", "virtual", "--flow-control"}, kSimStreamLines);
    const EmulatorRates emulator =
        emulator_lines_per_second({emu, "--clock", "virtual", "--flow-control", image_path}, image);
    const double emu_rate = emulator.engine;
    const double bare_rate = emulator.bare;
    const double load_after = load_average();

    std::printf("\n| measure | value | goal |\n|---|---:|---|\n");
    std::printf("| flash | %u bytes | <= %u (%s) |\n", use.flash, kFlashBudget, verdict(use.flash <= kFlashBudget));
    std::printf("| static RAM (data + zero-initialised) | %u bytes | <= %u (%s) |\n", use.ram, kStaticRamBudget,
                verdict(use.ram <= kStaticRamBudget));
    std::printf("| `DigitalOut` objects with 8-character names before the heap is exhausted | %d | >= %d (%s) |\n",
                objects, kObjectTarget, verdict(objects >= kObjectTarget));
    // At 115200 baud and 10 bits a byte the wire carries 11520 bytes a second, so a line of 12
    // characters and its line feed would pass 11520 / 13, about 886 times a second.
    std::printf("| `%s` lines per second, real board at 115200 baud | %.0f | the wire's limit |\n", kStreamLine,
                board_rate);
    // The goal scales with the board's rate: at 886 lines a second on the wire, the engine would
    // need about 266,000.
    std::printf("| `%s` lines per second, kestrevane-sim (%d pipelined, best of %d) | %.0f (%.0f x the board) "
                "| >= %.0f x (%s) |\n",
                kStreamLine, kSimStreamLines, kStreamRuns, sim_rate, sim_rate / board_rate, kSimSpeedup,
                verdict(sim_rate >= kSimSpeedup * board_rate));
    std::printf("| `%s` lines per second, the image in the emulator's core alone (in this process, each "
                "stream after one through kestrevane-emu) | %.0f (%.1f x the board) | the ceiling |\n",
                kStreamLine, bare_rate, bare_rate / board_rate);
    // The goal is relative to the bare run on the same machine: with a ceiling of 10,000 lines a
    // second, 9,200 is 92 % and meets the 90 % goal. A ceiling of 0 prints 0 % and counts as
    // MISSED; without the test the division would be by zero, and 0 >= 0 would pass as MET.
    std::printf("| `%s` lines per second, kestrevane-emu (%d pipelined, best of %d) | %.0f (%.1f x the board, "
                "%.0f %% of the ceiling) | >= %.0f %% of the ceiling (%s) |\n",
                kStreamLine, kEmuStreamLines, kStreamRuns, emu_rate, emu_rate / board_rate,
                bare_rate > 0 ? 100.0 * emu_rate / bare_rate : 0.0, 100.0 * kEmuShareOfBareRun,
                verdict(bare_rate > 0 && emu_rate >= kEmuShareOfBareRun * bare_rate));
    // The core count can be printed as 0, which the standard library returns when it cannot tell.
    std::printf("\nThe machine's load while the engines ran (runnable tasks, one-minute average): %.1f before, "
                "%.1f after, on %u cores. Each rate is the best of its runs, the emulator's runs taken in turn "
                "with those of its ceiling; a load near the number of cores still lowers them.\n",
                load_before, load_after, std::thread::hardware_concurrency());
}

}  // namespace

// Returns 2 if the image cannot be read, 1 if the profile or the command table reports failure,
// and otherwise 0 or whatever the command line parser decides. A MISSED among the memory and
// engine measures does not change the exit status.
int main(int argc, char** argv) {
    std::string image_path, sim, emu;
    bool profile = false;
    CLI::App app("What one command costs the firmware, its memory, and the engines' speed, judged against their goals.",
                 "kestrevane-bench");
    app.set_help_flag("-h,--help", "this text");
    app.set_version_flag("--version", std::string("kestrevane-bench ") + kestrevane::kVersion, "the program's version");
    app.add_flag("--profile", profile, "instead: where each command's instructions go, by function");
    app.add_option("IMAGE", image_path, "the firmware image (.elf for --profile)")->required();
    app.add_option("KESTREVANE-SIM", sim, "the native engine");
    app.add_option("KESTREVANE-EMU", emu, "the emulator");
    // The two engines cannot be marked as required like IMAGE, since --profile does without them;
    // this check asks for both only in the full benchmark.
    const auto ended = kestrevane::parse_command_line(app, argc, argv, [&] {
        if (!profile && (sim.empty() || emu.empty())) throw CLI::ValidationError("KESTREVANE-SIM and KESTREVANE-EMU are required");
    });
    if (ended) return *ended;
    std::vector<uint8_t> image;
    // An empty string means success; otherwise it holds the reason, printed after the path.
    const std::string unreadable = image::read_image(image_path, image);
    if (!unreadable.empty()) {
        std::fprintf(stderr, "kestrevane-bench: %s: %s\n", image_path.c_str(), unreadable.c_str());
        return 2;
    }
    // Profiling replaces the whole benchmark: no engine is started, and engine paths given along
    // with it are ignored.
    if (profile) {
        std::printf("Instructions per function of each benchmarked command: %s\n", image_path.c_str());
        return profile_table(image) ? 0 : 1;
    }
    std::printf("Kestrevane firmware benchmark: %s\n\n", image_path.c_str());
    // One byte takes 10 / 115200 s, about 8333 cycles at 96 MHz. The latency goal of 0.25 byte
    // time is thus about 2083 cycles, the 5 % share about 417 instructions per byte, and clearing
    // 1000 objects may take 10 byte times. The goals are filled in from their constants, but the
    // baud rate and the 96 MHz are plain words in this text, so a change to those constants has to
    // be repeated here.
    std::printf("Instructions per command in kestrevane-emu, from the line's first byte through to the\n"
                "firmware's next line read; busy waits on a peripheral apart; best of 5 (\"/Base/clear\": one run).\n"
                "Objects: for a lookup and a class command, how many were made since `led` (each lies ahead\n"
                "of it in the list); for a listing and \"/Base/clear\", how many are listed. Wire time: the\n"
                "line and the answer at 115200 baud (10 bits a byte) in 96 MHz cycles. Latency: from reading\n"
                "the line feed to writing the answer's first byte, in instructions (about cycles) and in byte\n"
                "times (%.0f cycles). Goals: %.0f %% of the wire time and %.2f byte time for a command, %.0f\n"
                "byte time for a listing, one byte time per %.0f objects for \"/Base/clear\".\n\n",
                wire_cycles(1), 100.0 * kInstructionShare, kLatencyGoal, kListingLatencyGoal, kClearObjectsPerByteTime);
    // Runs before the slower engine measures, so a failure here ends the program without starting
    // either engine.
    if (!command_table(image)) {
        return 1;
    }
    print_measures(image, sim, emu, image_path);
    return 0;
}
