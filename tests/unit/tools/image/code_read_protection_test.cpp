#include "tools/image/code_read_protection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/unit/tools/image/elf_builder.h"
#include "tools/image/firmware_file.h"
#include "tools/image/little_endian.h"

namespace kestrevane::testing {
namespace {

// A .bin of 0x300 bytes (vectors, the gap, the CRP word) with `word` planted at 0x2FC.
std::vector<uint8_t> planted_bin(uint32_t word) {
    std::vector<uint8_t> bin(0x300, 0);
    image::store_le32(&bin[0x2FC], word);
    return bin;
}

TEST(CodeReadProtection, TheFourLockValuesAreRefusedWithWhatTheyWouldDo) {
    const struct {
        uint32_t word;
        const char* level;
    } locks[] = {{0x12345678, "CRP1"}, {0x87654321, "CRP2"}, {0x43218765, "CRP3"}, {0x4E697370, "NO_ISP"}};
    for (const auto& lock : locks) {
        const std::vector<uint8_t> bin = planted_bin(lock.word);
        EXPECT_EQ(image::crp_word(bin), lock.word);
        const std::string refusal = image::crp_refusal(bin);
        EXPECT_EQ(refusal.rfind("the Code Read Protection word at 0x2FC is ", 0), 0u) << refusal;
        EXPECT_NE(refusal.find(lock.level), std::string::npos) << refusal;
    }
    char word[16];
    std::snprintf(word, sizeof word, "0x%08X", 0x43218765u);
    EXPECT_NE(image::crp_refusal(planted_bin(0x43218765)).find(word), std::string::npos);
    EXPECT_NE(image::crp_lock(0x43218765).find("never be reprogrammed"), std::string::npos);
}

TEST(CodeReadProtection, OtherWordsLockNothing) {
    // Erased flash, the reserved word, and code that lay there by chance before it was reserved.
    for (uint32_t word : {0xFFFFFFFFu, 0x00000000u, 0x47704800u, 0x12345679u}) {
        EXPECT_EQ(image::crp_refusal(planted_bin(word)), "") << std::hex << word;
    }
}

TEST(CodeReadProtection, TheWordIsFoundInAnElfAtItsLoadAddress) {
    std::vector<uint8_t> crp(4);
    image::store_le32(crp.data(), 0x87654321);
    // Vectors at 0 and the reserved word in a section of its own, as the linker script lays them.
    const auto elf = build({{0x0, 0x0, std::vector<uint8_t>(0xCC, 0)}, {0x2FC, 0x2FC, crp}});
    EXPECT_EQ(image::crp_word(elf), 0x87654321u);
    EXPECT_NE(image::crp_refusal(elf).find("CRP2"), std::string::npos);

    // Bytes the file does not set read as erased flash.
    const auto short_elf = build({{0x0, 0x0, std::vector<uint8_t>(0xCC, 0)}});
    EXPECT_EQ(image::crp_word(short_elf), 0xFFFFFFFFu);
    EXPECT_EQ(image::crp_word(std::vector<uint8_t>(0x2FE, 0)), 0xFFFF0000u) << "half the word in the .bin";
}

TEST(CodeReadProtection, TheFirmwareImageReservesTheWord) {
#ifdef KV_IMAGE_PATH
    std::vector<uint8_t> file;
    ASSERT_EQ(image::read_image(KV_IMAGE_PATH, file), "") << KV_IMAGE_PATH;
    EXPECT_EQ(image::crp_word(file), 0xFFFFFFFFu);
#else
    GTEST_SKIP() << "no firmware image configured (KV_IMAGE)";
#endif
}

}  // namespace
}  // namespace kestrevane::testing
