// The remote protocol's framing and number forms.

#include "tools/emu/gdb_packet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrevane::testing {
namespace {

using emu::gdb::PacketReader;

// The two hex digits are the sum of the payload's bytes modulo 256, with '$' and '#' left out:
// "OK" is 0x4F + 0x4B = 0x9A, and an empty payload gives 00.
TEST(GdbPacket, FramesWithTheChecksumOfThePayload) {
    EXPECT_EQ(emu::gdb::frame("OK"), "$OK#9a");
    EXPECT_EQ(emu::gdb::frame(""), "$#00");
    EXPECT_EQ(emu::gdb::frame("S05"), "$S05#b8");
}

TEST(GdbPacket, EscapesTheBytesTheFramingReserves) {
    // An escaped byte becomes '}' and the byte XOR 0x20: '#' (0x23) turns into 0x03, '}' (0x7D)
    // into ']' (0x5D). The expected literal is split because a hex escape would swallow a
    // following 'b', 'c' or 'e' as another digit.
    EXPECT_EQ(emu::gdb::escape_binary("a#b$c}d*e"), std::string("a}\x03" "b}\x04" "c}]d}\x0a" "e"));
}

TEST(GdbPacket, ReaderTellsPacketsAcknowledgementsBadChecksumsAndInterruptsApart) {
    PacketReader reader;
    // The '+' and '-' yield no item, so five remain. The bytes of "m0,4" sum to 0xFD, which makes
    // the 00 after it a bad checksum; the lone 0x03 stands outside any frame.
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

TEST(GdbPacket, ReaderRefusesWhatNoDebuggerSends) {
    const std::string longest(emu::gdb::kPacketSize, 'a');
    const struct {
        const char* name;
        std::string stream;
        std::vector<PacketReader::Item::Kind> items;
    } cases[] = {
        {"an HTTP request, its body a packet", "POST / HTTP/1.1\r\n\r\n$k#6b", {PacketReader::Item::kForeign}},
        {"a noise byte first", "x$?#3f", {PacketReader::Item::kForeign}},
        {"each start a debugger makes", "+$?#3f", {PacketReader::Item::kPacket}},
        {"", "-$?#3f", {PacketReader::Item::kPacket}},
        {"", "\x03$?#3f", {PacketReader::Item::kInterrupt, PacketReader::Item::kPacket}},
        {"the longest payload", emu::gdb::frame(longest), {PacketReader::Item::kPacket}},
        {"one byte longer, complete", emu::gdb::frame(longest + "a"), {PacketReader::Item::kForeign}},
        {"one byte longer, no end in sight", "$" + longest + "a", {PacketReader::Item::kForeign}},
        {"a good packet, then too long a one", "$?#3f$" + longest + "aa", {PacketReader::Item::kPacket, PacketReader::Item::kForeign}},
    };
    for (const auto& c : cases) {
        PacketReader reader;
        std::vector<PacketReader::Item::Kind> items;
        // In socket-sized chunks, and the reader asked after each, as the server does.
        for (std::size_t at = 0; at < c.stream.size(); at += 4096) {
            reader.feed(c.stream.data() + at, std::min<std::size_t>(4096, c.stream.size() - at));
            while (auto item = reader.next()) {
                items.push_back(item->kind);
                // Leaves only the inner loop: later chunks are still fed, and an item given out
                // after one of them would make the lists differ.
                if (item->kind == PacketReader::Item::kForeign) break;
            }
        }
        EXPECT_EQ(items, c.items) << c.name;
    }
}

TEST(GdbPacket, HexFormsOfBytesRegistersAndNumbers) {
    EXPECT_EQ(emu::gdb::to_hex({0x00, 0xAB, 0x7F}), "00ab7f");
    EXPECT_EQ(emu::gdb::from_hex("00Ab7f"), (std::vector<uint8_t>{0x00, 0xAB, 0x7F}));
    // An odd number of digits is refused as a whole, as is a character that is no hex digit; no
    // partial result comes back.
    EXPECT_EQ(emu::gdb::from_hex("abc"), std::nullopt);
    EXPECT_EQ(emu::gdb::from_hex("zz"), std::nullopt);
    // The bytes of 0x10007FF0 from the lowest up are F0, 7F, 00, 10. The way back takes the full
    // eight digits, so six are refused.
    EXPECT_EQ(emu::gdb::register_hex(0x10007FF0), "f07f0010") << "least significant byte first";
    EXPECT_EQ(emu::gdb::register_from_hex("f07f0010"), 0x10007FF0u);
    EXPECT_EQ(emu::gdb::register_from_hex("f07f00"), std::nullopt);
    // Numbers, unlike registers, are written most significant digit first and may be short. Nine
    // digits, 0x100000000, no longer fit 32 bits and are refused instead of wrapped; empty text
    // and a sign are refused too.
    const struct {
        const char* text;
        std::optional<uint32_t> value;
    } numbers[] = {{"2009c020", 0x2009C020}, {"0", 0}, {"ffffffff", 0xFFFFFFFF}, {"", std::nullopt},
                   {"100000000", std::nullopt}, {"12g", std::nullopt}, {"-1", std::nullopt}};
    for (const auto& n : numbers) EXPECT_EQ(emu::gdb::parse_number(n.text), n.value) << n.text;
}

}  // namespace
}  // namespace kestrevane::testing
