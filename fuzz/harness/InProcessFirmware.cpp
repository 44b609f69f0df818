#include "fuzz/harness/InProcessFirmware.h"

#include <unistd.h>

#include <csetjmp>
#include <cstdlib>
#include <string>

#include "fuzz/harness/lost_allocations.h"
#include "fuzz/harness/seam_guard.h"
#include "rpc/rpc.h"
#include "src/rpc_classes.h"
#include "streams/stdio.h"
#include "targets/host/host_board.h"
#include "targets/host/libc/standard_streams.h"
#include "targets/lpc1768/system_clock.h"

namespace harness {
namespace {

constexpr int kFatalStopStatus = 1;

bool instance_exists = false;

// Objects whose constructor the halt cut short are listed but not marked as made by "new";
// their class part got far enough for its destructor (the pin and stream set-up stops, never
// a member with an owner).
void destroy_unfinished_listed_objects() {
    kestrevane::Base* object = kestrevane::Base::newest();
    while (object != nullptr) {
        kestrevane::Base* older = object->older();
        if (!object->rpc_created()) {
            kestrevane::Base::destroy_with_name(object);
        }
        object = older;
    }
}

// After "clear", a descriptor still bound belongs to an unnamed stream whose constructor
// stopped: nothing else holds a descriptor in this process.
void destroy_unfinished_streams() {
    for (kestrevane::FileHandle* handle : kestrevane::filehandles) {
        if (handle == nullptr) continue;
        delete dynamic_cast<kestrevane::Base*>(handle);
    }
}

}  // namespace

InProcessFirmware::InProcessFirmware() {
    if (instance_exists) {
        dprintf(2, "kestrevane harness: one in-process firmware per process\n");
        std::abort();
    }
    instance_exists = true;
    // As on the chip, the firmware's standard streams are the console UART; this process
    // reports on the descriptors themselves.
    host::bind_standard_streams();
    kestrevane::register_rpc_classes();
    fresh_board();
}

InProcessFirmware::~InProcessFirmware() {
    clear();
    host::use_board(nullptr);
    instance_exists = false;
}

void InProcessFirmware::fresh_board() {
    PausedRecording board_allocations;
    auto board = std::make_unique<sim::Board>();
    board->on_halt([](int status, const std::string& report) {
        if (status == kFatalStopStatus && report.empty()) return;
        dprintf(2, "kestrevane harness: the board halted with status %d: %s\n", status, report.c_str());
        std::abort();
    });
    host::use_board(board.get());
    board_ = std::move(board);
    SystemInit();
}

LineEnd InProcessFirmware::execute(const char* line, char* result) {
    ++counts_.lines;
    std::jmp_buf escape;
    record_allocations();
    const int how = setjmp(escape);
    if (how == 0) {
        guard_enter(&escape);
        kestrevane::rpc(line, result);
        guard_leave();
        forget_allocations();
        return LineEnd::answered;
    }
    guard_leave();
    recover();
    excuse_held_allocations();
    if (how == kEscapeHalted) {
        ++counts_.fatal_stops;
        return LineEnd::fatal_stop;
    }
    ++counts_.blocked;
    return LineEnd::blocked;
}

void InProcessFirmware::clear() { kestrevane::Base::clear(nullptr, nullptr); }

// What a reset gives: a board in its reset state and no objects.
void InProcessFirmware::recover() {
    fresh_board();
    destroy_unfinished_listed_objects();
    clear();
    destroy_unfinished_streams();
}

}  // namespace harness
