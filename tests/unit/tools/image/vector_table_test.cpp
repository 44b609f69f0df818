/*
 * Covers the checksum in the vector table's eighth word and the search for the table inside a
 * file. The checksum functions take a pointer to the table's first 32 bytes, while the search
 * takes a whole file, raw or ELF, and returns where those bytes begin.
 */
#include "tools/image/vector_table.h"

#include <gtest/gtest.h>

#include "tests/unit/tools/image/elf_builder.h"
#include "tools/image/little_endian.h"

namespace kestrevane::testing {
namespace {

std::vector<uint8_t> table_of(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> table(4 * words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        image::store_le32(&table[4 * i], words[i]);
    }
    return table;
}

// The checksum is the negated sum of the first seven words: in the first row they add up to
// 0x10008624, which gives 0xEFFF79DC. The eighth word is not part of that sum, so 0x1234 there
// still gives 0.
TEST(VectorChecksum, MakesTheFirstEightWordsSumToZero) {
    const struct {
        std::vector<uint32_t> words;
        uint32_t checksum;
    } cases[] = {
        {{0x10008000, 0x101, 0x103, 0x105, 0x107, 0x109, 0x10B, 0}, 0xEFFF79DC},  // the boot ROM's example
        {{0, 0, 0, 0, 0, 0, 0, 0x1234}, 0},
        {{0xFFFFFFFF, 0xFFFFFFFF, 1, 0, 0, 0, 0, 0}, 1},  // sums wrap modulo 2^32
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> table = table_of(c.words);
        EXPECT_EQ(image::vector_checksum(table.data()), c.checksum);
        // Judges the table as given, before the checksum is stored.
        EXPECT_EQ(image::vector_table_valid(table.data()), c.words[7] == c.checksum);
        image::store_le32(&table[28], c.checksum);
        EXPECT_TRUE(image::vector_table_valid(table.data()));
        // Flips the lowest bit of the second word, which shifts the sum by one.
        table[4] ^= 1;  // any changed vector breaks it
        EXPECT_FALSE(image::vector_table_valid(table.data()));
    }
}

// The table is in the second segment, so taking the first one's offset would fail. Its bytes end
// the file, hence the offset of the size less 32; in a raw binary the offset is simply 0.
TEST(VectorTableOffset, FindsTheBytesLoadedAtAddressZero) {
    const std::vector<uint8_t> vectors(32, 0x5A);
    const auto elf = build({{0x10000000, 0x10000000, std::vector<uint8_t>(40, 1)}, {0x0, 0x0, vectors}});
    std::string error;
    const auto offset = image::vector_table_offset(elf, error);
    ASSERT_TRUE(offset.has_value()) << error;
    EXPECT_EQ(elf[*offset], 0x5A);
    EXPECT_EQ(*offset, elf.size() - vectors.size());

    const std::vector<uint8_t> bin(32, 7);
    EXPECT_EQ(image::vector_table_offset(bin, error), std::optional<std::size_t>(0));
}

// The table needs 32 bytes: the .bin is one short, and the last ELF has four words of eight.
TEST(VectorTableOffset, RefusesFilesWithoutAWholeTableAtZero) {
    const std::vector<uint8_t> files[] = {
        std::vector<uint8_t>(31, 0),                                  // a .bin too short
        build({{0x100, 0x100, std::vector<uint8_t>(64)}}),  // nothing at address 0
        build({{0x0, 0x0, std::vector<uint8_t>(16)}}),      // only half the checked words
    };
    for (const auto& file : files) {
        std::string error;
        EXPECT_FALSE(image::vector_table_offset(file, error).has_value());
        EXPECT_NE(error, "");
    }
}

}  // namespace
}  // namespace kestrevane::testing
