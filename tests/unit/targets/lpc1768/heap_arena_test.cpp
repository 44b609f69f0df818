#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "targets/lpc1768/heap_arena.h"

namespace lpc1768::testing {
namespace {

constexpr std::size_t kWord = sizeof(std::size_t);
constexpr std::size_t kAlign = 2 * kWord;

// A chunk's size for `size` bytes: a word of header, in whole units of two words.
constexpr std::size_t chunk(std::size_t size) { return (size + kWord + kAlign - 1) / kAlign * kAlign; }

// The memory an arena grows into, as the chip's _sbrk hands it out: a first piece and, once a
// request no longer fits there, a second one elsewhere; (void*)-1 once that is full too.
struct Memory {
    alignas(64) static inline unsigned char bytes[1 << 16];
    static inline std::size_t first_size = 4096;
    static inline std::size_t second_size = 4096;
    static constexpr std::size_t kSecondAt = 1 << 15;  // a gap between the two pieces
    static inline unsigned char* end = nullptr;
    static inline bool in_second = false;
    static inline int grows = 0;

    static void reset(std::size_t first, std::size_t second) {
        first_size = first;
        second_size = second;
        end = bytes;  // each piece begins on two words: the first chunk needs padding
        in_second = false;
        grows = 0;
    }
    static void* grow(std::ptrdiff_t increment) {
        ++grows;
        const auto size = static_cast<std::size_t>(increment);
        unsigned char* limit = in_second ? bytes + kSecondAt + second_size : bytes + first_size;
        if (!in_second && size > static_cast<std::size_t>(limit - end)) {
            in_second = true;
            end = bytes + kSecondAt;
            limit = end + second_size;
        }
        if (size > static_cast<std::size_t>(limit - end)) return reinterpret_cast<void*>(-1);
        unsigned char* const start = end;
        end += size;
        return start;
    }
    static bool in_second_piece(const void* p) { return p >= bytes + kSecondAt; }
};

class HeapArenaTest : public ::testing::Test {
protected:
    void SetUp() override { Memory::reset(4096, 4096); }

    // Allocates `size` bytes and fills them with a pattern of its own, remembered for check().
    void* filled(std::size_t size) {
        void* memory = arena.allocate(size);
        if (memory != nullptr) {
            std::memset(memory, static_cast<int>(held.size() % 251 + 1), size);
            held.push_back({memory, size, static_cast<unsigned char>(held.size() % 251 + 1)});
        }
        return memory;
    }
    // Every chunk still held has its own pattern whole: nothing overlaps.
    void check() {
        for (const Held& h : held) {
            const auto* bytes = static_cast<const unsigned char*>(h.memory);
            for (std::size_t i = 0; i < h.size; ++i) ASSERT_EQ(bytes[i], h.pattern) << "chunk at " << h.memory;
        }
    }
    void release(std::size_t index) {
        arena.release(held[index].memory);
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(index));
    }

    struct Held {
        void* memory;
        std::size_t size;
        unsigned char pattern;
    };
    HeapArena arena{&Memory::grow};
    std::vector<Held> held;
};

TEST_F(HeapArenaTest, ChunksAreAlignedAndNeverOverlap) {
    Memory::reset(16384, 0);
    for (std::size_t size = 0; size < 120; ++size) {
        void* memory = filled(size);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % kAlign, 0u) << size;
    }
    check();
}

// However the chunks are freed, they merge again: the whole can be allocated at once without
// the arena growing.
TEST_F(HeapArenaTest, FreedChunksMergeInAnyOrder) {
    const struct {
        const char* order;
        void (*arrange)(std::vector<std::size_t>&);
    } orders[] = {
        {"newest first", [](std::vector<std::size_t>& v) { std::reverse(v.begin(), v.end()); }},
        {"oldest first", [](std::vector<std::size_t>&) {}},
        {"every other, then the rest",
         [](std::vector<std::size_t>& v) {
             std::stable_partition(v.begin(), v.end(), [](std::size_t i) { return i % 2 == 0; });
         }},
        {"shuffled", [](std::vector<std::size_t>& v) { std::shuffle(v.begin(), v.end(), std::mt19937(26)); }},
    };
    for (const auto& order : orders) {
        Memory::reset(4096, 4096);
        HeapArena arena(&Memory::grow);
        std::vector<void*> chunks;
        for (std::size_t i = 0; i < 60; ++i) chunks.push_back(arena.allocate(i % 2 == 0 ? 9 : 24));
        const unsigned char* const end = Memory::end;
        std::vector<std::size_t> indices(chunks.size());
        std::iota(indices.begin(), indices.end(), 0);
        order.arrange(indices);
        for (std::size_t i : indices) arena.release(chunks[i]);
        const std::size_t whole = static_cast<std::size_t>(end - static_cast<unsigned char*>(chunks[0])) + kWord;
        void* all = arena.allocate(whole - kWord);
        EXPECT_EQ(all, chunks[0]) << order.order;
        EXPECT_EQ(Memory::end, end) << order.order;
    }
}

TEST_F(HeapArenaTest, AFreedChunkIsReusedFirstAndASplitOneKeepsItsLowerPartFree) {
    void* a = filled(100);
    void* b = filled(24);
    filled(24);
    release(1);
    EXPECT_EQ(filled(24), b);  // the same place again
    release(0);                // a's 100 bytes (and a header) free
    void* upper = filled(24);
    EXPECT_GT(upper, a);
    // What is left below fits exactly what its chunk holds, and only there.
    const std::size_t left = chunk(100) - chunk(24);
    EXPECT_EQ(filled(left - kWord), a);
    const unsigned char* end = Memory::end;
    check();
    EXPECT_EQ(Memory::end, end);
}

TEST_F(HeapArenaTest, MemoryGoesOnInTheSecondPieceAlignedAndAllOfItIsUsable) {
    Memory::reset(200, 4096);
    int first = 0, second = 0;
    for (int i = 0; i < 100; ++i) {
        void* memory = filled(20);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % kAlign, 0u);
        (Memory::in_second_piece(memory) ? second : first)++;
    }
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    check();
    // Freed, both pieces serve the same chunks again without growing.
    const unsigned char* end = Memory::end;
    while (!held.empty()) release(held.size() - 1);
    for (int i = 0; i < 100; ++i) ASSERT_NE(filled(20), nullptr);
    EXPECT_EQ(Memory::end, end);
    check();
}

TEST_F(HeapArenaTest, ExhaustionGivesNullAndTheArenaGoesOn) {
    Memory::reset(512, 256);
    while (filled(40) != nullptr) {
    }
    EXPECT_EQ(arena.allocate(1), nullptr);
    EXPECT_EQ(arena.allocate(SIZE_MAX), nullptr);
    EXPECT_EQ(arena.allocate(SIZE_MAX - kWord), nullptr);
    release(3);
    EXPECT_NE(filled(40), nullptr);
    check();
}

TEST_F(HeapArenaTest, ResizeKeepsTheContents) {
    char* text = static_cast<char*>(arena.resize(nullptr, 6));
    ASSERT_NE(text, nullptr);
    std::memcpy(text, "hello", 6);
    EXPECT_EQ(arena.resize(text, 3), text);  // smaller: stays
    filled(8);                               // nothing free behind it
    char* longer = static_cast<char*>(arena.resize(text, 300));
    ASSERT_NE(longer, nullptr);
    EXPECT_STREQ(longer, "hello");
    EXPECT_EQ(arena.resize(longer, 0), nullptr);  // released: the next chunk takes its place
    EXPECT_EQ(arena.allocate(300), longer);
    check();
}

TEST_F(HeapArenaTest, AResizeThatCannotGrowKeepsTheOldChunk) {
    Memory::reset(256, 0);
    char* text = static_cast<char*>(filled(16));
    EXPECT_EQ(arena.resize(text, 4096), nullptr);
    check();
}

}  // namespace
}  // namespace lpc1768::testing
