#ifndef KESTREVANE_TARGETS_LPC1768_HEAP_ARENA_H
#define KESTREVANE_TARGETS_LPC1768_HEAP_ARENA_H

// The firmware's heap: first fit over a list of free chunks in address order, merged with their
// neighbours as they are freed, in memory taken from an sbrk-like function as it is needed.
// Each chunk is a one-word size (header included) in front of what it holds, and holds at
// least one more word, the list's link while it is free. Chunks are multiples of two words and
// what they hold is aligned to two words (8 bytes on the chip).
//
// Freeing a chunk that lies below every free one, as "clear" frees objects newest first, is a
// few instructions: no lock (one thread allocates) and no walk.

#include <cstddef>

namespace lpc1768 {

class HeapArena {
public:
    // sbrk's contract: `increment` more bytes and the address of the first, or (void*)-1.
    using Grow = void* (*)(std::ptrdiff_t increment);

    explicit constexpr HeapArena(Grow grow) : grow_(grow) {}

    // Null when `grow` fails; `size` 0 gives a chunk of its own.
    void* allocate(std::size_t size);
    // Null does nothing.
    void release(void* memory);
    // realloc: null `memory` allocates, `size` 0 releases and gives null; the contents move to a
    // new chunk only when the old one is too small. Null when that fails, the old chunk kept.
    void* resize(void* memory, std::size_t size);

private:
    struct Chunk {
        std::size_t size;
        Chunk* next;  // while free
    };
    static constexpr std::size_t kHeader = sizeof(std::size_t);
    static constexpr std::size_t kAlign = 2 * kHeader;
    static_assert(sizeof(Chunk) == kAlign, "a free chunk is two words");

    static Chunk* chunk_of(void* memory) {
        return reinterpret_cast<Chunk*>(static_cast<char*>(memory) - kHeader);
    }
    static void* contents(Chunk* chunk) { return reinterpret_cast<char*>(chunk) + kHeader; }
    static bool ends_at(const Chunk* chunk, const Chunk* other) {
        return reinterpret_cast<const char*>(chunk) + chunk->size == reinterpret_cast<const char*>(other);
    }
    Chunk* fresh(std::size_t size);

    Chunk* free_ = nullptr;
    char* end_ = nullptr;  // the break after the last growth; null before the first
    Grow grow_;
};

}  // namespace lpc1768

#endif
