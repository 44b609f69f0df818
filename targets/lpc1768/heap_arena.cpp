#include "targets/lpc1768/heap_arena.h"

#include <cstdint>
#include <cstring>

namespace lpc1768 {
namespace {

char* const kGrowFailed = reinterpret_cast<char*>(-1);

// The bytes to skip at `at` for a chunk's contents to be aligned.
std::size_t padding_at(const char* at, std::size_t header, std::size_t align) {
    return (header - reinterpret_cast<std::uintptr_t>(at)) & (align - 1);
}

}  // namespace

// `size` bytes of new memory as a chunk. The break is aligned once the first chunk is taken, so
// padding is paid only where memory begins: the first time, and when `grow` moves on to memory
// elsewhere (the chip's second RAM bank), whose first bytes then go unused. The break is asked
// for only the first time; after that it is where the last growth ended (and were it moved by
// another, the memory `grow` hands out is still taken as it comes).
HeapArena::Chunk* HeapArena::fresh(std::size_t size) {
    for (;;) {
        char* const end = end_ != nullptr ? end_ : static_cast<char*>(grow_(0));
        if (end == kGrowFailed) return nullptr;
        const std::size_t padding = padding_at(end, kHeader, kAlign);
        char* const start = static_cast<char*>(grow_(static_cast<std::ptrdiff_t>(padding + size)));
        if (start == kGrowFailed) return nullptr;
        end_ = start + padding + size;
        const std::size_t skip = padding_at(start, kHeader, kAlign);
        if (start == end || skip <= padding) {
            return reinterpret_cast<Chunk*>(start + skip);
        }
        // Memory elsewhere that needs more padding than was asked for: these bytes stay unused.
    }
}

void* HeapArena::allocate(std::size_t size) {
    if (size > SIZE_MAX - kHeader - kAlign) return nullptr;
    const std::size_t needed = (size + kHeader + kAlign - 1) & ~(kAlign - 1);
    Chunk** link = &free_;
    for (Chunk* chunk = free_; chunk != nullptr; link = &chunk->next, chunk = chunk->next) {
        if (chunk->size < needed) continue;
        const std::size_t rest = chunk->size - needed;
        if (rest == 0) {
            *link = chunk->next;
            return contents(chunk);
        }
        // The upper part: the lower stays in the list where it is.
        chunk->size = rest;
        Chunk* const taken = reinterpret_cast<Chunk*>(reinterpret_cast<char*>(chunk) + rest);
        taken->size = needed;
        return contents(taken);
    }
    Chunk* const chunk = fresh(needed);
    if (chunk == nullptr) return nullptr;
    chunk->size = needed;
    return contents(chunk);
}

void HeapArena::release(void* memory) {
    if (memory == nullptr) return;
    Chunk* const chunk = chunk_of(memory);
    Chunk* const first = free_;
    // Ahead of every free chunk: objects freed newest first, at the top of the heap, come here.
    if (first == nullptr || chunk < first) {
        if (first != nullptr && ends_at(chunk, first)) {
            chunk->size += first->size;
            chunk->next = first->next;
        } else {
            chunk->next = first;
        }
        free_ = chunk;
        return;
    }
    Chunk* before = first;
    while (before->next != nullptr && before->next < chunk) before = before->next;
    Chunk* const after = before->next;
    if (after != nullptr && ends_at(chunk, after)) {
        chunk->size += after->size;
        chunk->next = after->next;
    } else {
        chunk->next = after;
    }
    if (ends_at(before, chunk)) {
        before->size += chunk->size;
        before->next = chunk->next;
    } else {
        before->next = chunk;
    }
}

void* HeapArena::resize(void* memory, std::size_t size) {
    if (memory == nullptr) return allocate(size);
    if (size == 0) {
        release(memory);
        return nullptr;
    }
    const std::size_t held = chunk_of(memory)->size - kHeader;
    if (held >= size) return memory;
    void* const moved = allocate(size);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, memory, held);
    release(memory);
    return moved;
}

}  // namespace lpc1768
