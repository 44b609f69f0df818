// The remote protocol's framing and number forms.

#include "tools/emu/gdb_packet.h"

#include <gtest/gtest.h>

namespace kestrevane::testing {
namespace {

using emu::gdb::PacketReader;

TEST(GdbPacket, FramesWithTheChecksumOfThePayload) {
    EXPECT_EQ(emu::gdb::frame("OK"), "$OK#9a");
    EXPECT_EQ(emu::gdb::frame(""), "$#00");
    EXPECT_EQ(emu::gdb::frame("S05"), "$S05#b8");
}

TEST(GdbPacket, EscapesTheBytesTheFramingReserves) {
    EXPECT_EQ(emu::gdb::escape_binary("a#b$c}d*e"), std::string("a}\x03" "b}\x04" "c}]d}\x0a" "e"));
}

TEST(GdbPacket, ReaderTellsPacketsAcknowledgementsBadChecksumsAndInterruptsApart) {
    PacketReader reader;
    const std::string stream = std::string("+$qSupported#37") + "$g#67" + "-$m0,4#00" + "\x03" + "$M0,1:aa#d6";
    // A byte at a time, as a slow socket may hand them over.
    std::vector<PacketReader::Item> items;
    for (char c : stream) {
        reader.feed(&c, 1);
        while (auto item = reader.next()) items.push_back(*item);
    }
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].kind, PacketReader::Item::kPacket);
    EXPECT_EQ(items[0].payload, "qSupported");
    EXPECT_EQ(items[1].payload, "g");
    EXPECT_EQ(items[2].kind, PacketReader::Item::kBadPacket);
    EXPECT_EQ(items[3].kind, PacketReader::Item::kInterrupt);
    EXPECT_EQ(items[4].kind, PacketReader::Item::kPacket);
    EXPECT_EQ(items[4].payload, "M0,1:aa");
}

TEST(GdbPacket, HexFormsOfBytesRegistersAndNumbers) {
    EXPECT_EQ(emu::gdb::to_hex({0x00, 0xAB, 0x7F}), "00ab7f");
    EXPECT_EQ(emu::gdb::from_hex("00Ab7f"), (std::vector<uint8_t>{0x00, 0xAB, 0x7F}));
    EXPECT_EQ(emu::gdb::from_hex("abc"), std::nullopt);
    EXPECT_EQ(emu::gdb::from_hex("zz"), std::nullopt);
    EXPECT_EQ(emu::gdb::register_hex(0x10007FF0), "f07f0010") << "least significant byte first";
    EXPECT_EQ(emu::gdb::register_from_hex("f07f0010"), 0x10007FF0u);
    EXPECT_EQ(emu::gdb::register_from_hex("f07f00"), std::nullopt);
    const struct {
        const char* text;
        std::optional<uint32_t> value;
    } numbers[] = {{"2009c020", 0x2009C020}, {"0", 0}, {"ffffffff", 0xFFFFFFFF}, {"", std::nullopt},
                   {"100000000", std::nullopt}, {"12g", std::nullopt}, {"-1", std::nullopt}};
    for (const auto& n : numbers) EXPECT_EQ(emu::gdb::parse_number(n.text), n.value) << n.text;
}

}  // namespace
}  // namespace kestrevane::testing
