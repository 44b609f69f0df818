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
// The longest payload the server takes, as it advertises (qSupported's PacketSize).
constexpr std::size_t kPacketSize = 4096;

// "$payload#cc" for `payload`.
std::string frame(const std::string& payload);
// `bytes` with the bytes the framing reserves escaped.
std::string escape_binary(const std::string& bytes);

// Takes bytes as they come off the socket and hands out what they make up.
class PacketReader {
public:
    struct Item {
        // kForeign: bytes no debugger sends; a connection that starts with anything but '+',
        // '-', '$' or 0x03 (an HTTP request, say) or a payload longer than kPacketSize. It
        // comes once and for good: nothing after it is read.
        enum Kind { kPacket, kBadPacket, kInterrupt, kForeign } kind;
        std::string payload;  // for kPacket
    };

    void feed(const char* data, std::size_t length);
    // The next complete item; acknowledgements between packets are dropped.
    std::optional<Item> next();

private:
    std::string buffer_;  // never more than one packet's worth
    bool started_ = false;
    bool foreign_ = false;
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
