/*
 * Turns each item of the gdb remote protocol into calls on the DebugTarget and the bytes to send
 * back. take() deals with acknowledgements and with the packets that resume the CPU or end the
 * session, and leaves the rest to answer(), which picks a helper by the packet's prefix or first
 * letter. running_ links the two directions: a resume sets it, stopped() clears it, and while it
 * is set register and memory packets are refused. attached() has to come before the first stop, so
 * that this stop is recorded and not announced.
 */
#include "tools/emu/GdbCommands.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace emu {
namespace {

// The description gdb needs to treat the target as an ARMv7-M core: r0-r12, sp, lr, pc and
// xPSR, numbered 0 to 16 in the order of the 'g' packet.
const std::string kTargetXml = [] {
    std::string xml =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE target SYSTEM \"gdb-target.dtd\">\n<target version=\"1.0\">\n"
        "<architecture>arm</architecture>\n<feature name=\"org.gnu.gdb.arm.m-profile\">\n";
    for (int i = 0; i <= 12; ++i) xml += "<reg name=\"r" + std::to_string(i) + "\" bitsize=\"32\"/>\n";
    xml +=
        "<reg name=\"sp\" bitsize=\"32\" type=\"data_ptr\"/>\n<reg name=\"lr\" bitsize=\"32\"/>\n"
        "<reg name=\"pc\" bitsize=\"32\" type=\"code_ptr\"/>\n<reg name=\"xpsr\" bitsize=\"32\"/>\n"
        "</feature>\n</target>\n";
    return xml;
}();

constexpr std::size_t kLargestRead = gdb::kPacketSize / 2;  // bytes: their hex fills a packet

const std::string kSupported = [] {
    char size[16];
    std::snprintf(size, sizeof size, "%zx", gdb::kPacketSize);
    return "PacketSize=" + std::string(size) + ";qXfer:features:read+";
}();

// The code is cut to one byte to fit the two hex digits: signal 5 gives "S05", exit status 1 gives
// "W01", and 256 would give "W00".
std::string stop_reply(StopReason reason) {
    char text[8];
    std::snprintf(text, sizeof text, "%c%02x", reason.kind == StopReason::kExited ? 'W' : 'S', reason.code & 0xFF);
    return text;
}

// "ADDR,LENGTH" of the memory and breakpoint packets.
bool address_and_length(const std::string& text, uint32_t& address, uint32_t& length) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    const auto a = gdb::parse_number(text.substr(0, comma));
    const auto l = gdb::parse_number(text.substr(comma + 1));
    if (!a || !l) return false;
    address = *a;
    length = *l;
    return true;
}

// Serves the description in pieces: "m" says more follows, "l" marks the last. For a text of 1000
// bytes read 512 at a time, offset 0 gives "m" and offset 512 gives "l" with 488 bytes. Offsets
// count bytes before escaping, so the escaped length must not enter the comparison.
std::string features(const std::string& range) {
    uint32_t offset = 0;
    uint32_t length = 0;
    if (!address_and_length(range, offset, length)) return "E01";
    if (offset >= kTargetXml.size()) return "l";
    const std::string part = kTargetXml.substr(offset, length);
    return (offset + part.size() < kTargetXml.size() ? "m" : "l") + gdb::escape_binary(part);
}

}  // namespace

void GdbCommands::attached() {
    running_ = true;
    attaching_ = true;
}

std::string GdbCommands::stopped(StopReason reason) {
    last_stop_ = reason;
    // Taken before the flags are cleared. Only a continue or step leaves gdb waiting for a stop
    // reply; the stop made for the connection is kept in last_stop_, where "?" finds it.
    const bool waited_for = running_ && !attaching_;
    running_ = false;
    attaching_ = false;
    return waited_for ? gdb::frame(stop_reply(reason)) : "";
}

GdbCommands::Outcome GdbCommands::take(const gdb::PacketReader::Item& item) {
    switch (item.kind) {
    case gdb::PacketReader::Item::kInterrupt:
        // The interrupt is a bare byte and not a packet, so it gets no acknowledgement; the stop
        // it causes is reported through stopped().
        if (running_) target_.interrupt(kSignalInterrupt);
        return {};
    case gdb::PacketReader::Item::kBadPacket: return {"-"};
    case gdb::PacketReader::Item::kForeign: return {"", false};
    case gdb::PacketReader::Item::kPacket: break;
    }
    const std::string& packet = item.payload;
    // Besides giving the standard reply for an unsupported packet, this ensures that packet[0] is
    // a real character from here on and in answer().
    if (packet.empty()) return {"+" + gdb::frame("")};
    if (packet == "D" || packet.rfind("D;", 0) == 0) return {"+" + gdb::frame("OK"), false};  // the end detaches
    if (packet == "k" || packet.rfind("vKill", 0) == 0) {
        target_.end();
        return {"+", false};
    }
    if ((packet[0] == 'c' || packet[0] == 's') && !running_) {
        // An address after the letter moves the pc (register 15) before the CPU resumes. If it
        // cannot be parsed, the CPU stays stopped and running_ stays false.
        if (packet.size() > 1) {
            const auto at = gdb::parse_number(packet.substr(1));
            if (!at) return {"+" + gdb::frame("E01")};
            target_.write_register(15, *at);
        }
        running_ = true;
        target_.resume(packet[0] == 's');
        return {"+"};  // the stop reply comes when the CPU stops
    }
    return {"+" + gdb::frame(answer(packet))};
}

std::string GdbCommands::answer(const std::string& packet) {
    if (packet == "?") return stop_reply(last_stop_);
    if (packet.rfind("qSupported", 0) == 0) return kSupported;
    if (packet.rfind("qXfer:features:read:target.xml:", 0) == 0) {
        return features(packet.substr(std::string("qXfer:features:read:target.xml:").size()));
    }
    // Has to follow the target.xml test, whose prefix it also matches; other objects and annexes
    // are answered with an error.
    if (packet.rfind("qXfer:", 0) == 0) return "E00";
    if (packet == "qAttached") return "1";
    if (packet == "qC") return "QC1";
    if (packet == "qfThreadInfo") return "m1";
    if (packet == "qsThreadInfo") return "l";
    if (packet[0] == 'H' || packet[0] == 'T') return "OK";  // the one thread
    // Everything below needs a stopped CPU.
    const bool holds_cpu = !running_ && target_.stopped();
    // Both halves of holds_cpu matter: running_ is what this session last asked for, stopped() is
    // the state of the CPU itself.
    switch (packet[0]) {
    case 'g': return holds_cpu ? all_registers() : "E01";
    case 'G': return holds_cpu ? write_all_registers(packet.substr(1)) : "E01";
    case 'p': return holds_cpu ? one_register(packet.substr(1)) : "E01";
    case 'P': return holds_cpu ? write_one_register(packet.substr(1)) : "E01";
    case 'm': return holds_cpu ? read_memory(packet.substr(1)) : "E01";
    case 'M': return holds_cpu ? write_memory(packet.substr(1)) : "E01";
    case 'Z':
    case 'z': return holds_cpu ? breakpoint(packet) : "E01";
    default: return "";  // not supported: gdb falls back on what is
    }
}

std::string GdbCommands::all_registers() {
    std::string text;
    for (int n = 0; n < kDebugRegisters; ++n) text += gdb::register_hex(target_.read_register(n));
    return text;
}

std::string GdbCommands::write_all_registers(const std::string& hex) {
    if (hex.size() != 8u * kDebugRegisters) return "E01";
    for (int n = 0; n < kDebugRegisters; ++n) {
        // Each register takes eight digits, so the pc, number 15, is read from characters 120 to
        // 127.
        const auto value = gdb::register_from_hex(hex.substr(8u * n, 8));
        if (!value) return "E01";
        target_.write_register(n, *value);
    }
    return "OK";
}

std::string GdbCommands::one_register(const std::string& number) {
    const auto n = gdb::parse_number(number);
    if (!n || *n >= static_cast<uint32_t>(kDebugRegisters)) return "E01";
    return gdb::register_hex(target_.read_register(static_cast<int>(*n)));
}

std::string GdbCommands::write_one_register(const std::string& assignment) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) return "E01";
    const auto n = gdb::parse_number(assignment.substr(0, equals));
    // The number is parsed as a plain number, but the value goes through the register format, the
    // same one that register_hex() writes for reads.
    const auto value = gdb::register_from_hex(assignment.substr(equals + 1));
    if (!n || !value || *n >= static_cast<uint32_t>(kDebugRegisters)) return "E01";
    target_.write_register(static_cast<int>(*n), *value);
    return "OK";
}

std::string GdbCommands::read_memory(const std::string& range) {
    uint32_t address = 0;
    uint32_t length = 0;
    if (!address_and_length(range, address, length)) return "E01";
    // A longer request is cut, not refused: the protocol allows a reply shorter than asked, and
    // gdb can request the rest. The limit also keeps a huge length from sizing the buffer.
    std::vector<uint8_t> bytes(std::min<std::size_t>(length, kLargestRead));
    if (!target_.read_memory(address, bytes)) return "E14";  // EFAULT: nothing answers there
    return gdb::to_hex(bytes);
}

std::string GdbCommands::write_memory(const std::string& packet) {
    const std::size_t colon = packet.find(':');
    uint32_t address = 0;
    uint32_t length = 0;
    if (colon == std::string::npos || !address_and_length(packet.substr(0, colon), address, length)) return "E01";
    const auto bytes = gdb::from_hex(packet.substr(colon + 1));
    // The stated length must match the data before anything is written: "20000000,2:abcd" passes,
    // while a length of 4 with the same digits is refused.
    if (!bytes || bytes->size() != length) return "E01";
    return target_.write_memory(address, *bytes) ? "OK" : "E14";
}

std::string GdbCommands::breakpoint(const std::string& packet) {
    // The empty reply tells gdb that this kind of breakpoint is unsupported, whereas E01 would
    // report a failed request.
    if (packet.size() < 3 || packet[1] != '0' || packet[2] != ',') return "";  // software ones only
    const std::string rest = packet.substr(3);
    uint32_t address = 0;
    uint32_t kind = 0;
    // Without a ';' find() returns npos, and substr() then keeps the whole text. The kind must be
    // present and parse, but plays no further part.
    if (!address_and_length(rest.substr(0, rest.find(';')), address, kind)) return "E01";
    const bool done = packet[0] == 'Z' ? target_.set_breakpoint(address) : target_.clear_breakpoint(address);
    return done ? "OK" : "E01";
}

}  // namespace emu
