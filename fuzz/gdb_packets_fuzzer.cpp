// Whatever a connection to the gdb port brings, through the packet reader and the command
// handlers, against a stand-in CPU: noise, an HTTP request, endless packets, bad checksums,
// every command with any arguments, in any order, while the CPU runs or is stopped. Every
// reply must be an acknowledgement, a refusal or an acknowledged well-framed packet no longer
// than the advertised size; nothing is read after the reader has called the bytes foreign.
//
// The input is the connection's bytes, handed to the reader in pieces whose sizes the first
// byte picks; the stand-in CPU stops after a step or a continue when the next piece begins.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tools/emu/GdbCommands.h"
#include "tools/emu/gdb_packet.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& reply) {
    std::fprintf(stderr, "gdb packets fuzz: %s: %.200s\n", what, reply.c_str());
    std::abort();
}

// Registers and 4 KiB of RAM at 0x10000000; breakpoints in the flash's first 512 KiB.
class StandInCpu : public emu::DebugTarget {
public:
    void on_stop(std::function<void(emu::StopReason)>) override {}
    void attach() override {}
    void interrupt(int signal) override { pending_signal = signal; }
    void resume(bool) override {
        running = true;
        pending_signal = emu::kSignalTrap;
    }
    bool stopped() const override { return !running; }
    uint32_t read_register(int number) override { return registers.at(static_cast<std::size_t>(number)); }
    void write_register(int number, uint32_t value) override { registers.at(static_cast<std::size_t>(number)) = value; }
    bool read_memory(uint32_t address, std::vector<uint8_t>& bytes) override {
        if (!in_ram(address, bytes.size())) return false;
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = ram[address - kRam + i];
        return true;
    }
    bool write_memory(uint32_t address, const std::vector<uint8_t>& bytes) override {
        if (!in_ram(address, bytes.size())) return false;
        for (std::size_t i = 0; i < bytes.size(); ++i) ram[address - kRam + i] = bytes[i];
        return true;
    }
    bool set_breakpoint(uint32_t address) override {
        if (address >= 512 * 1024) return false;
        ++breakpoints[address];
        return true;
    }
    bool clear_breakpoint(uint32_t address) override { return breakpoints.erase(address), true; }
    void detach() override {}
    void end() override { ended = true; }

    static constexpr uint32_t kRam = 0x10000000;
    static bool in_ram(uint32_t address, std::size_t size) {
        return address >= kRam && size <= 4096 && address - kRam <= 4096 - size;
    }

    std::vector<uint32_t> registers = std::vector<uint32_t>(emu::kDebugRegisters);
    std::vector<uint8_t> ram = std::vector<uint8_t>(4096);
    std::map<uint32_t, int> breakpoints;
    bool running = true;  // until the attach's stop
    int pending_signal = emu::kSignalTrap;
    bool ended = false;
};

// What the run fed the commands, printed as it ends: packets by their command letter, and the
// other items the reader made.
struct Counts {
    unsigned long long by_letter[256];
    unsigned long long empty, bad, interrupts, foreign, ended;
} counts{};

void report_counts() {
    // The letters the server answers, each on its own; all the others together.
    static const std::string kKnown = "?qvHTgGpPmMZzcsDk";
    std::string letters;
    unsigned long long others = 0;
    for (int letter = 0; letter < 256; ++letter) {
        if (kKnown.find(static_cast<char>(letter)) == std::string::npos) others += counts.by_letter[letter];
    }
    for (const char letter : kKnown) {
        letters += " " + std::string(1, letter) + " " + std::to_string(counts.by_letter[static_cast<unsigned char>(letter)]);
    }
    dprintf(2,
            "kestrevane: packets by command:%s, others %llu; %llu empty packets, %llu bad checksums, %llu Ctrl-C, "
            "%llu connections ended as foreign (no debugger's first byte, or a packet over the size), %llu ended "
            "by D or k\n",
            letters.c_str(), others, counts.empty, counts.bad, counts.interrupts, counts.foreign, counts.ended);
}

void count(const emu::gdb::PacketReader::Item& item, bool goes_on) {
    switch (item.kind) {
    case emu::gdb::PacketReader::Item::kPacket:
        if (item.payload.empty()) {
            ++counts.empty;
        } else {
            ++counts.by_letter[static_cast<unsigned char>(item.payload[0])];
            if (!goes_on) ++counts.ended;
        }
        break;
    case emu::gdb::PacketReader::Item::kBadPacket: ++counts.bad; break;
    case emu::gdb::PacketReader::Item::kInterrupt: ++counts.interrupts; break;
    case emu::gdb::PacketReader::Item::kForeign: ++counts.foreign; break;
    }
}

// `reply` is "", "-", "+", or "+" and one well-framed packet.
void check_reply(const std::string& reply) {
    if (reply.empty() || reply == "-" || reply == "+") return;
    if (reply[0] != '+' || reply.size() < 5 || reply[1] != '$') fail("not an acknowledged packet", reply);
    const std::string payload = reply.substr(2, reply.size() - 5);
    if (reply.substr(1) != emu::gdb::frame(payload)) fail("badly framed", reply);
    if (payload.size() > emu::gdb::kPacketSize) fail("longer than the advertised size", reply);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool reporting = std::atexit(report_counts) == 0;
    (void)reporting;
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    StandInCpu cpu;
    emu::GdbCommands commands(cpu);
    commands.attached();
    emu::gdb::PacketReader reader;
    for (std::size_t at = 1; at < size; at += piece) {
        if (cpu.running && cpu.pending_signal != 0) {
            cpu.running = false;
            const std::string stop = commands.stopped({emu::StopReason::kSignal, cpu.pending_signal});
            cpu.pending_signal = 0;
            if (!stop.empty() && stop != emu::gdb::frame(stop.substr(1, stop.size() - 4))) fail("bad stop reply", stop);
        }
        if (commands.attaching()) continue;  // packets wait for the attach's stop
        reader.feed(reinterpret_cast<const char*>(data) + at, std::min(piece, size - at));
        while (auto item = reader.next()) {
            const emu::GdbCommands::Outcome outcome = commands.take(*item);
            count(*item, outcome.goes_on);
            check_reply(outcome.reply);
            if (!outcome.goes_on) return 0;
            if (item->kind == emu::gdb::PacketReader::Item::kForeign) fail("foreign bytes did not end the session", "");
        }
    }
    return 0;
}
