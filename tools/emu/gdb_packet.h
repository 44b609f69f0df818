#ifndef KESTREVANE_TOOLS_EMU_GDB_PACKET_H
#define KESTREVANE_TOOLS_EMU_GDB_PACKET_H

// The GDB remote serial protocol's framing: "$payload#cc" with a two-digit hex checksum (the
// sum of the payload's bytes, modulo 256), acknowledged with '+' or refused with '-'; a lone
// 0x03 byte interrupts the target. Binary data in a payload escapes '#', '$', '}' and '*' as
// '}' followed by the byte XOR 0x20.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emu::gdb {

constexpr char kInterrupt = '\x03';

// "$payload#cc" for `payload`.
std::string frame(const std::string& payload);
// `bytes` with the bytes the framing reserves escaped.
std::string escape_binary(const std::string& bytes);

// Takes bytes as they come off the socket and hands out what they make up.
class PacketReader {
public:
    struct Item {
        enum Kind { kPacket, kBadPacket, kInterrupt } kind;
        std::string payload;  // for kPacket
    };

    void feed(const char* data, std::size_t length);
    // The next complete item; acknowledgements between packets are dropped.
    std::optional<Item> next();

private:
    std::string buffer_;
};

// Hex of `bytes` in order, two lower-case digits each.
std::string to_hex(const std::vector<uint8_t>& bytes);
// The bytes of an even-length hex text; none for anything else.
std::optional<std::vector<uint8_t>> from_hex(const std::string& text);
// A register's value as the target sends it: four bytes, least significant first.
std::string register_hex(uint32_t value);
std::optional<uint32_t> register_from_hex(const std::string& text);
// A plain hex number ("2009c020"); none when empty, too long or not hex.
std::optional<uint32_t> parse_number(const std::string& text);

}  // namespace emu::gdb

#endif
