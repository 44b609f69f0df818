#ifndef KESTREVANE_FUZZ_HARNESS_LOST_ALLOCATIONS_H
#define KESTREVANE_FUZZ_HARNESS_LOST_ALLOCATIONS_H

// The heap blocks a command allocated and still holds. When a command is cut off by a halt,
// the blocks that no cleanup can reach (an unnamed object whose constructor stopped) are lost
// with the board, as on the chip; they are told to the leak checker so that it reports only
// what the firmware itself leaks. Without a sanitizer runtime this records nothing.

namespace harness {

// Records allocations of the firmware's thread from here until forget_allocations or
// excuse_held_allocations.
void record_allocations();
void forget_allocations();
// Stops recording and excuses every recorded block not yet freed.
void excuse_held_allocations();

// Not the firmware's: what the board model allocates while this lives is not recorded.
class PausedRecording {
public:
    PausedRecording();
    ~PausedRecording();
    PausedRecording(const PausedRecording&) = delete;
    PausedRecording& operator=(const PausedRecording&) = delete;

private:
    bool was_recording_;
};

}  // namespace harness

#endif
