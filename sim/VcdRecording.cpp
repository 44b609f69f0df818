/*
 * Gathers pin changes in a temporary file and builds the finished dump around them. begin has to
 * come first, as it sets the start time and the levels that changes are compared with. change then
 * appends only real differences, and finish writes the header and starting values to the
 * destination, copies the gathered changes behind them and closes it. Since finish gives up the
 * destination, it can run only once per recording.
 */
#include "sim/VcdRecording.h"

#include <cinttypes>

#include "chip/board_pins.h"
#include "sim/ProbeText.h"

namespace sim {

namespace {

// VCD identifiers: printable characters from '!' on, one or more.
std::string identifier(unsigned index) {
    // There are 94 digits, written lowest first: index 0 gives "!", while 94 gives "!" for the
    // remainder 0 and then the next character for the quotient 1.
    constexpr unsigned kDigits = '~' - '!' + 1;
    std::string id;
    do {
        id += static_cast<char>('!' + index % kDigits);
        index /= kDigits;
    } while (index > 0);
    return id;
}

std::string wire_id(PinIndex pin) { return identifier(pin); }
// Shifted by kPinCount so that a pin's voltage never shares an identifier with a wire.
std::string volts_id(PinIndex pin) { return identifier(kPinCount + pin); }

// The console's two pins are always in a default recording.
bool console_pin(PinIndex pin) {
    for (const lpc1768::BoardPin& board_pin : lpc1768::BOARD_PINS) {
        // A PinIndex counts 32 bits per port: port 1, bit 4 is pin 36.
        if (board_pin.kind == lpc1768::BoardPinKind::console && pin == board_pin.port * 32u + board_pin.bit) return true;
    }
    return false;
}

}  // namespace

VcdRecording::VcdRecording(File destination, std::string path, std::vector<PinIndex> pins, bool probe_window)
    : destination_(std::move(destination)),
      path_(std::move(path)),
      probe_window_(probe_window),
      order_(std::move(pins)),
      body_(std::tmpfile(), &std::fclose) {
    // chosen_ stays empty for a default recording, which wanted() reads as every pin. Otherwise
    // the indexes must be below kPinCount, as they are used unchecked.
    if (!order_.empty()) {
        chosen_.assign(kPinCount, false);
        for (PinIndex pin : order_) chosen_[pin] = true;
    }
    // A failed tmpfile is only noted here; change then ignores events and finish reports the
    // error.
    body_failed_ = body_ == nullptr;
}

void VcdRecording::begin(uint64_t at_ns, const std::array<char, kPinCount>& levels,
                         const std::array<double, kPinCount>& volts) {
    start_ns_ = at_ns;
    last_mark_ns_ = at_ns;
    // The initial values stay fixed for the header, while the others follow each change.
    initial_ = now_ = levels;
    initial_volts_ = now_volts_ = volts;
}

void VcdRecording::time_mark(uint64_t at_ns) {
    // Changes at the same time share one mark. marked_ lets the first mark through even at the
    // start time, which begin has already put in last_mark_ns_.
    if (marked_ && at_ns == last_mark_ns_) return;
    std::fprintf(body_.get(), "#%" PRIu64 "\n", at_ns);
    last_mark_ns_ = at_ns;
    marked_ = true;
}

void VcdRecording::change(const WireEvent& event) {
    if (body_failed_ || !wanted(event.pin) || event.at_ns < start_ns_) return;
    if (event.analog) {
        // Checked before the time mark, so a change that alters nothing leaves no trace in the
        // file.
        if (now_volts_[event.pin] == event.volts) return;
        now_volts_[event.pin] = event.volts;
        analog_[event.pin] = true;
        time_mark(event.at_ns);
        std::fprintf(body_.get(), "r%.6g %s\n", event.volts, volts_id(event.pin).c_str());
        return;
    }
    if (now_[event.pin] == event.level) return;
    now_[event.pin] = event.level;
    touched_[event.pin] = true;
    time_mark(event.at_ns);
    std::fprintf(body_.get(), "%c%s\n", event.level, wire_id(event.pin).c_str());
}

std::vector<PinIndex> VcdRecording::wires() const {
    // Pins asked for are listed in the order given, even if they never change; the default list
    // goes by index.
    if (!order_.empty()) return order_;
    std::vector<PinIndex> pins;
    for (PinIndex pin = 0; pin < kPinCount; ++pin) {
        if (touched_[pin] || analog_[pin] || console_pin(pin)) pins.push_back(pin);
    }
    return pins;
}

std::string VcdRecording::finish(uint64_t end_ns) {
    std::FILE* out = destination_.get();
    if (body_failed_) return "no room for the trace's temporary file";
    // The closing mark shows how long the last levels held. It is kept from going back behind a
    // change already written.
    time_mark(end_ns > last_mark_ns_ ? end_ns : last_mark_ns_);
    const std::vector<PinIndex> pins = wires();
    std::fprintf(out, "$comment Kestrevane board: the pins on the wire $end\n$timescale 1 ns $end\n");
    std::fprintf(out, "$scope module pins $end\n");
    for (PinIndex pin : pins) std::fprintf(out, "$var wire 1 %s %s $end\n", wire_id(pin).c_str(), pin_text(pin).c_str());
    std::fprintf(out, "$upscope $end\n");
    bool any_analog = false;
    for (PinIndex pin : pins) any_analog = any_analog || analog_[pin];
    // The scope is left out when none of the listed pins is analog, so a purely digital file holds
    // just wires.
    if (any_analog) {
        std::fprintf(out, "$scope module analog $end\n");
        for (PinIndex pin : pins) {
            if (analog_[pin]) std::fprintf(out, "$var real 64 %s %s $end\n", volts_id(pin).c_str(), pin_text(pin).c_str());
        }
        std::fprintf(out, "$upscope $end\n");
    }
    std::fprintf(out, "$enddefinitions $end\n#%" PRIu64 "\n$dumpvars\n", start_ns_);
    // These are the levels at the start, not the latest ones: the copied changes lead on from
    // here.
    for (PinIndex pin : pins) std::fprintf(out, "%c%s\n", initial_[pin], wire_id(pin).c_str());
    for (PinIndex pin : pins) {
        if (analog_[pin]) std::fprintf(out, "r%.6g %s\n", initial_volts_[pin], volts_id(pin).c_str());
    }
    std::fprintf(out, "$end\n");
    std::FILE* body = body_.get();
    // Besides going back to the start, this is the repositioning C requires between writing a
    // stream and reading it.
    std::rewind(body);
    char chunk[1 << 16];
    bool copied = true;
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, body)) > 0;) {
        // After a short write nothing more is written, but the loop still reads to the end.
        copied = copied && std::fwrite(chunk, 1, got, out) == got;
    }
    copied = copied && !std::ferror(body) && std::fflush(out) == 0 && !std::ferror(out);
    // release() keeps the smart pointer from closing the file a second time. The result of fclose
    // matters, because a write error may show up only then.
    const bool closed = std::fclose(destination_.release()) == 0;
    if (!copied || !closed) return "could not write " + path_;
    return "";
}

}  // namespace sim
