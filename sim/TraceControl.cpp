// Starting and ending the recordings of the pins: the engines' --trace and the probe's
// `trace start [PINS]` / `trace stop`.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "sim/BoardModel.h"
#include "sim/ProbeText.h"

namespace sim {

namespace {

constexpr const char* kTraceUsage = "error: usage: trace start [PINS] | trace stop";

// Every block that reports what it puts on its pins.
void wire_blocks(Board::Model& board, WireTrace* trace) {
    for (Uart& uart : board.uarts) uart.trace_wires(trace);
    for (Ssp& ssp : board.ssps) ssp.trace_wires(trace);
    for (I2c& i2c : board.i2cs) i2c.trace_wires(trace);
}

// The probe names no path: its files go to a directory of the engine's own, made private on
// first use, under names it picks, so a probe client cannot have a file written anywhere.
std::string open_probe_file(Board::Model& board, VcdRecording::File& file) {
    // The returned string is the path on success and an error line otherwise; the caller tells
    // them apart by `file`, which stays null on failure.
    if (board.probe_trace_directory.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp fills in the six X characters in place, so pattern then holds the real directory
        // name. An empty TMPDIR counts as unset.
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kestrevane-trace-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return std::string("error: no directory for traces: ") + std::strerror(errno);
        board.probe_trace_directory = pattern;
    }
    // The number goes up even if the open then fails, so the next start tries a fresh name.
    const std::string path = board.probe_trace_directory + "/trace-" + std::to_string(++board.probe_traces) + ".vcd";
    // O_EXCL makes the open fail if the name already exists, and mode 0600 leaves the file to its
    // owner.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return "error: cannot write " + path + ": " + std::strerror(errno);
    file.reset(fdopen(fd, "w"));
    if (!file) {
        // No stream has taken over the descriptor, so it has to be closed here.
        close(fd);
        return "error: cannot write " + path;
    }
    return path;
}

const VcdRecording* probe_recording(const Board::Model& board) {
    if (!board.trace) return nullptr;
    for (const auto& recording : board.trace->recordings()) {
        if (recording->probe_window()) return recording.get();
    }
    return nullptr;
}

}  // namespace

// An empty text gives an empty list, which VcdRecording takes as its default choice of pins.
// Repeated pins are dropped and the order of first mention is kept.
std::optional<std::vector<PinIndex>> parse_pin_list(const std::string& text, std::string& bad) {
    std::vector<PinIndex> pins;
    std::size_t at = 0;
    // `at` may equal the size: after a trailing comma one more pass hands the empty last word to
    // parse_pin. The last word sets `at` to size + 1, which ends the loop.
    while (at <= text.size() && !text.empty()) {
        std::size_t comma = text.find(',', at);
        if (comma == std::string::npos) comma = text.size();
        const std::string word = text.substr(at, comma - at);
        std::optional<PinIndex> pin = parse_pin(word);
        if (!pin) {
            bad = word;
            return std::nullopt;
        }
        if (std::find(pins.begin(), pins.end(), *pin) == pins.end()) pins.push_back(*pin);
        at = comma + 1;
    }
    return pins;
}

void begin_trace(Board::Model& board, VcdRecording::File destination, const std::string& path,
                 std::vector<PinIndex> pins, bool probe_window) {
    // The first recording creates the shared trace and connects the blocks to it; later ones join
    // it.
    if (!board.trace) {
        board.trace = std::make_unique<WireTrace>(board);
        wire_blocks(board, board.trace.get());
    }
    board.trace->record(std::make_unique<VcdRecording>(std::move(destination), path, std::move(pins), probe_window));
}

std::string end_trace(Board::Model& board, const VcdRecording* recording) {
    if (!board.trace) return "";
    bool last = false;
    // This destroys the recording, so the caller's pointer must not be used afterwards.
    std::string error = board.trace->finish(recording, last);
    if (last) {
        // The blocks let go of their pointer before the trace is destroyed, or their next byte
        // would reach a dead object.
        wire_blocks(board, nullptr);
        board.trace.reset();
    }
    return error;
}

std::string answer_trace(Board::Model& board, const std::vector<std::string>& w) {
    if (w.size() >= 2 && w[1] == "start" && w.size() <= 3) {
        if (probe_recording(board) != nullptr) return "error: a trace is running (trace stop ends it)";
        std::string bad;
        std::optional<std::vector<PinIndex>> pins = parse_pin_list(w.size() == 3 ? w[2] : "", bad);
        if (!pins) return "error: bad pin " + bad;
        VcdRecording::File file(nullptr, &std::fclose);
        std::string path = open_probe_file(board, file);
        // Without a file, `path` carries the error line.
        if (!file) return path;
        begin_trace(board, std::move(file), path, std::move(*pins), true);
        return "ok";
    }
    if (w.size() == 2 && w[1] == "stop") {
        const VcdRecording* recording = probe_recording(board);
        if (recording == nullptr) return "error: no trace is running (trace start begins one)";
        // A copy, because end_trace destroys the recording that owns the string.
        const std::string path = recording->path();
        std::string error = end_trace(board, recording);
        return error.empty() ? path : "error: " + error;
    }
    return kTraceUsage;
}

}  // namespace sim
