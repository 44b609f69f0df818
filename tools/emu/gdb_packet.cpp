/*
 * Turns payloads into GDB remote packets and a byte stream back into items, with the hex forms the
 * payloads use. PacketReader works in two steps: feed appends whatever arrived, in pieces of any
 * length, and next takes one item off the front, or none while a packet is incomplete. Once the
 * stream is found foreign it stays so, and next answers kForeign on each call, so a caller must
 * stop there.
 */
#include "tools/emu/gdb_packet.h"

#include <cstdio>

namespace emu::gdb {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint8_t checksum(const std::string& payload) {
    unsigned sum = 0;
    for (unsigned char c : payload) sum += c;
    return static_cast<uint8_t>(sum);
}

}  // namespace

// "OK" sums to 0x4F + 0x4B = 0x9A and becomes "$OK#9a". The payload is not escaped here: binary
// data goes through escape_binary first, so that the checksum covers the escaped bytes.
std::string frame(const std::string& payload) {
    char tail[4];
    std::snprintf(tail, sizeof tail, "#%02x", checksum(payload));
    return "$" + payload + tail;
}

std::string escape_binary(const std::string& bytes) {
    std::string escaped;
    for (char c : bytes) {
        // These four have a meaning of their own in a reply: end, start, escape and run length.
        // '#' (0x23) is sent as '}' and 0x03.
        if (c == '#' || c == '$' || c == '}' || c == '*') {
            escaped += '}';
            escaped += static_cast<char>(c ^ 0x20);
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void PacketReader::feed(const char* data, std::size_t length) {
    if (foreign_) return;
    // Only the very first byte decides; an empty feed leaves that open.
    if (!started_ && length > 0) {
        started_ = true;
        const char first = data[0];
        foreign_ = first != '+' && first != '-' && first != '$' && first != kInterrupt;
        if (foreign_) return;
    }
    buffer_.append(data, length);
}

std::optional<PacketReader::Item> PacketReader::next() {
    for (;;) {
        if (foreign_) {
            buffer_.clear();
            return Item{Item::kForeign, {}};
        }
        if (buffer_.empty()) return std::nullopt;
        const char first = buffer_[0];
        // Seen only at the front of the buffer: the same byte inside a packet belongs to its
        // payload.
        if (first == kInterrupt) {
            buffer_.erase(0, 1);
            return Item{Item::kInterrupt, {}};
        }
        if (first != '$') {
            buffer_.erase(0, 1);  // '+', '-' or noise between packets
            continue;
        }
        // '$', the payload, '#' and two digits.
        const std::size_t hash = buffer_.find('#');
        // The length counts what lies after '$' and before '#', or all that has come so far.
        // Testing it before the '#' arrives keeps an endless packet from growing the buffer.
        foreign_ = (hash == std::string::npos ? buffer_.size() - 1 : hash - 1) > kPacketSize;
        if (foreign_) continue;
        // "$g#67" has its '#' at 2 and is complete at 5 bytes; until then it stays in the buffer
        // for a later call.
        if (hash == std::string::npos || buffer_.size() < hash + 3) return std::nullopt;
        std::string payload = buffer_.substr(1, hash - 1);
        const int high = hex_digit(buffer_[hash + 1]);
        const int low = hex_digit(buffer_[hash + 2]);
        // Taken off before the checksum is judged, so that after a bad packet the reader goes on
        // with the bytes behind it.
        buffer_.erase(0, hash + 3);
        if (high < 0 || low < 0 || checksum(payload) != (high << 4 | low)) {
            return Item{Item::kBadPacket, {}};
        }
        return Item{Item::kPacket, std::move(payload)};
    }
}

std::string to_hex(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

// An odd length or a character that is no hex digit refuses the whole text; an empty text gives no
// bytes.
std::optional<std::vector<uint8_t>> from_hex(const std::string& text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hex_digit(text[i]);
        const int low = hex_digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

// Registers travel in the target's byte order, low byte first: 0x12345678 becomes "78563412".
std::string register_hex(uint32_t value) {
    return to_hex({static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                   static_cast<uint8_t>(value >> 24)});
}

std::optional<uint32_t> register_from_hex(const std::string& text) {
    const auto bytes = from_hex(text);
    if (!bytes || bytes->size() != 4) return std::nullopt;
    return uint32_t{(*bytes)[0]} | uint32_t{(*bytes)[1]} << 8 | uint32_t{(*bytes)[2]} << 16 |
           uint32_t{(*bytes)[3]} << 24;
}

// Unlike a register, a number has its highest digit first and may be short: "1f4" is 500. Eight
// digits at most, so the shifts lose nothing.
std::optional<uint32_t> parse_number(const std::string& text) {
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        const int digit = hex_digit(c);
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return value;
}

}  // namespace emu::gdb
