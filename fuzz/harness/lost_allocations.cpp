#include "fuzz/harness/lost_allocations.h"

#include <cstddef>

// The sanitizer runtimes' interface, weak so that a plain build links without them.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*))
    __attribute__((weak));
void __lsan_ignore_object(const void* block) __attribute__((weak));
}

namespace harness {
namespace {

// A command allocates a handful of blocks; the hooks may not allocate themselves.
constexpr std::size_t kMaxHeld = 1024;

struct Held {
    const volatile void* blocks[kMaxHeld];
    std::size_t count = 0;
};

// Plain globals: the hooks run on every allocation of the process, and the firmware has one
// thread; the board model allocates only under pause_recording.
bool recording = false;
Held held;

void on_malloc(const volatile void* block, std::size_t) {
    if (recording && held.count < kMaxHeld) held.blocks[held.count++] = block;
}

void on_free(const volatile void* block) {
    if (!recording) return;
    for (std::size_t i = 0; i < held.count; ++i) {
        if (held.blocks[i] == block) {
            held.blocks[i] = held.blocks[--held.count];
            return;
        }
    }
}

bool install_hooks() {
    return __sanitizer_install_malloc_and_free_hooks != nullptr &&
           __sanitizer_install_malloc_and_free_hooks(&on_malloc, &on_free) != 0;
}

}  // namespace

void record_allocations() {
    static const bool installed = install_hooks();
    held.count = 0;
    recording = installed;
}

PausedRecording::PausedRecording() : was_recording_(recording) { recording = false; }

PausedRecording::~PausedRecording() { recording = was_recording_; }

void forget_allocations() { recording = false; }

void excuse_held_allocations() {
    recording = false;
    if (__lsan_ignore_object == nullptr) return;
    for (std::size_t i = 0; i < held.count; ++i) {
        __lsan_ignore_object(const_cast<const void*>(held.blocks[i]));
    }
    held.count = 0;
}

}  // namespace harness
