/*
 * Checks what is read from a firmware file before it is used: which bytes load at which address,
 * and how much flash and RAM the image takes. The first comes from the program headers and the
 * second from the section headers, so the tests build files with just the table they need.
 * Failures come back as a text in the result, next to empty regions.
 */
#include "tools/image/firmware_file.h"

#include <gtest/gtest.h>

#include "tests/unit/tools/image/elf_builder.h"

namespace kestrevane::testing {
namespace {

using image::loadable_regions;

// The region must lie inside the file, as the iterators are not checked.
std::vector<uint8_t> bytes_of(const std::vector<uint8_t>& file, const image::Region& region) {
    return {file.begin() + region.file_offset, file.begin() + region.file_offset + region.size};
}

TEST(LoadableRegions, RawBinaryLoadsWholeAtAddressZero) {
    const std::vector<uint8_t> bin = {1, 2, 3, 4, 5};
    const image::Regions found = loadable_regions(bin);
    ASSERT_EQ(found.error, "");
    ASSERT_EQ(found.regions.size(), 1u);
    EXPECT_EQ(found.regions[0].address, 0u);
    EXPECT_EQ(bytes_of(bin, found.regions[0]), bin);
}

// The second segment runs at 0x10000000 but must be reported at 0x104, its physical address. The
// third has type 4, not 1, and is left out.
TEST(LoadableRegions, ElfSegmentsLoadAtTheirPhysicalAddress) {
    // Code in flash, and initialised data that runs in RAM but is stored after the code.
    const std::vector<uint8_t> code = {0xAA, 0xBB, 0xCC, 0xDD};
    const std::vector<uint8_t> data = {0x11, 0x22};
    const auto file = build({{0x0, 0x0, code}, {0x104, 0x10000000, data}, {0x0, 0x0, {9, 9}, 4}});
    const image::Regions found = loadable_regions(file);
    ASSERT_EQ(found.error, "");
    ASSERT_EQ(found.regions.size(), 2u) << "only loadable segments count";
    EXPECT_EQ(found.regions[0].address, 0x0u);
    EXPECT_EQ(bytes_of(file, found.regions[0]), code);
    EXPECT_EQ(found.regions[1].address, 0x104u);
    EXPECT_EQ(bytes_of(file, found.regions[1]), data);
}

TEST(LoadableRegions, UnreadableFilesSayWhy) {
    // 62 in place of ARM's 40; the rest of the file is well formed.
    auto not_arm = build({{0, 0, {1, 2}}}, {}, 62);
    auto cut_short = build({{0, 0, {1, 2}}});
    // The one program header spans bytes 52 to 83, so 60 bytes leave only its first 8.
    cut_short.resize(60);  // inside the program header table
    auto segment_outside = build({{0, 0, {1, 2, 3, 4}}});
    // The segment's header starts at 52, and its size in the file is 16 bytes further on.
    image::store_le32(&segment_outside[52 + 16], 0x10000);  // file size beyond the end
    auto big_endian = build({{0, 0, {1, 2}}});
    // Byte 5 of the identification gives the byte order: 1 is little-endian, 2 big-endian.
    big_endian[5] = 2;
    const struct {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"header only", {0x7F, 'E', 'L', 'F', 1, 1}},
        {"not ARM", not_arm},
        {"big-endian", big_endian},
        {"program headers cut short", cut_short},
        {"segment beyond the file", segment_outside},
        {"nothing loadable", build({})},
    };
    for (const auto& c : cases) {
        const image::Regions found = loadable_regions(c.file);
        EXPECT_NE(found.error, "") << c.name;
        // A refused file gives no partial list either, even when some of its headers could be
        // read.
        EXPECT_TRUE(found.regions.empty()) << c.name;
    }
}

// Flash is 1000 + 40 = 1040 and RAM 40 + 300 = 340, the initialised data counting in both. The
// one-byte segment has no part in the sums.
TEST(MemoryUse, CountsFlashAndRamAsTheLinkerLaysThemOut) {
    const auto file = build({{0, 0, {0}}}, {
        {1, 0x2, 1000},  // code: flash
        {1, 0x3, 40},    // initialised data: RAM, and its initial values in flash
        {8, 0x3, 300},   // zero-initialised data: RAM only
        {1, 0x0, 5000},  // debug information: neither
    });
    const image::MemoryUse use = image::memory_use(file);
    ASSERT_EQ(use.error, "");
    EXPECT_EQ(use.flash, 1040u);
    EXPECT_EQ(use.ram, 340u);
}

TEST(MemoryUse, NeedsAnElf) {
    EXPECT_NE(image::memory_use({1, 2, 3, 4}).error, "");
}

}  // namespace
}  // namespace kestrevane::testing
