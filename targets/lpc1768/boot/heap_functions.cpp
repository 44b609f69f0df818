// The C library's heap functions, in place of newlib-nano's: the firmware's own arena
// (heap_arena.h) over _sbrk (heap.c). newlib's own callers reach them through the _r forms.

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "targets/lpc1768/heap_arena.h"

extern "C" void* _sbrk(std::ptrdiff_t increment);
struct _reent;

namespace {

// Constant-initialised (a constexpr constructor): start-up code allocates before any constructor
// has run.
lpc1768::HeapArena heap(_sbrk);

void* allocated(void* memory) {
    if (memory == nullptr) errno = ENOMEM;
    return memory;
}

void* zeroed(std::size_t count, std::size_t size) {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    void* memory = allocated(heap.allocate(bytes));
    if (memory != nullptr) std::memset(memory, 0, bytes);
    return memory;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return allocated(heap.allocate(size)); }
void free(void* memory) { heap.release(memory); }
void* realloc(void* memory, std::size_t size) {
    return size == 0 ? heap.resize(memory, 0) : allocated(heap.resize(memory, size));
}
void* calloc(std::size_t count, std::size_t size) { return zeroed(count, size); }

void* _malloc_r(_reent*, std::size_t size) { return malloc(size); }
void _free_r(_reent*, void* memory) { heap.release(memory); }
void* _realloc_r(_reent*, void* memory, std::size_t size) { return realloc(memory, size); }
void* _calloc_r(_reent*, std::size_t count, std::size_t size) { return zeroed(count, size); }

}  // extern "C"
