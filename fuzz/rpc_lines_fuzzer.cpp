// Console input as the command loop takes it: cut into lines of at most 255 characters, each
// executed by the dispatcher with every class registered and the board model underneath.
// Objects live on from one input to the next; now and then the registry is cleared.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz/harness/InProcessFirmware.h"
#include "fuzz/harness/command_lines.h"
#include "rpc/rpc.h"

namespace {

constexpr unsigned kInputsBetweenClears = 64;

harness::InProcessFirmware* firmware = nullptr;

void report_counts() {
    const harness::RunCounts& counts = firmware->counts();
    dprintf(2, "kestrevane: %llu lines, %llu fatal stops, %llu reads that waited for nothing\n",
            static_cast<unsigned long long>(counts.lines), static_cast<unsigned long long>(counts.fatal_stops),
            static_cast<unsigned long long>(counts.blocked));
}

// The line and the answer in blocks of their exact size, so that a read past the line's NUL
// or a write past the answer's 256 bytes is caught at once. An answer is one line: a CR or LF
// in it would split it in two for every peer.
void execute_line(const std::uint8_t* bytes, std::size_t length) {
    std::unique_ptr<char[]> line(new char[length + 1]);
    std::memcpy(line.get(), bytes, length);
    line[length] = '\0';
    std::unique_ptr<char[]> answer(new char[kestrevane::kResultBufferSize]);
    if (firmware->execute(line.get(), answer.get()) == harness::LineEnd::answered &&
        std::strpbrk(answer.get(), "\r\n") != nullptr) {
        dprintf(2, "harness: the answer holds a line end (the promise of one answer line)\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    firmware = new harness::InProcessFirmware();
    std::atexit(report_counts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static unsigned inputs = 0;
    if (++inputs % kInputsBetweenClears == 0) firmware->clear();
    while (size > 0) {
        const harness::LineSpan line = harness::next_line(data, size);
        execute_line(line.bytes, line.length);
        data += line.length;
        size -= line.length;
    }
    return 0;
}
