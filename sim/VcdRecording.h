#ifndef KESTREVANE_SIM_VCDRECORDING_H
#define KESTREVANE_SIM_VCDRECORDING_H

// One recording of the pins into a Value Change Dump file: a 1-bit wire per pin named by its
// pin word (timescale 1 ns), then, in a scope of their own, a `real` variable with the voltage
// of each pin that served as an analog input or the DAC's output. sigrok reads only 1-bit
// wires, so they come first and stand alone. Which pins the file holds is known only at the
// end (by default every pin that left its reset state), so the changes gather in a temporary
// file and go behind the header once the recording ends.

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sim/PinConnect.h"

namespace sim {

// A level ('0', '1' or 'z') or a voltage on a pin at a time on the wire.
struct WireEvent {
    uint64_t at_ns;
    uint64_t order;  // keeps changes at the same time in the order they were made
    PinIndex pin;
    bool analog;
    char level;
    double volts;
};

class VcdRecording {
public:
    using FileCloser = int (*)(std::FILE*);
    using File = std::unique_ptr<std::FILE, FileCloser>;

    // Writes to `destination` (already open) at the end; `pins` empty: the pins that leave
    // their reset state, and the console's two. `probe_window`: started by the probe.
    VcdRecording(File destination, std::string path, std::vector<PinIndex> pins, bool probe_window);

    const std::string& path() const { return path_; }
    bool probe_window() const { return probe_window_; }
    // The levels and voltages at the start.
    void begin(uint64_t at_ns, const std::array<char, kPinCount>& levels, const std::array<double, kPinCount>& volts);
    // The pin left its reset state (function, direction, resistor) without a change of level.
    void touch(PinIndex pin) { touched_[pin] = true; }
    void analog_input(PinIndex pin) { analog_[pin] = true; }
    void change(const WireEvent& event);
    // Writes the file, ending at `end_ns`: an error line, or empty.
    std::string finish(uint64_t end_ns);

private:
    bool wanted(PinIndex pin) const { return chosen_.empty() || chosen_[pin]; }
    std::vector<PinIndex> wires() const;
    void time_mark(uint64_t at_ns);

    File destination_;
    std::string path_;
    bool probe_window_;
    std::vector<bool> chosen_;      // empty: the default choice
    std::vector<PinIndex> order_;   // the pins as asked for
    File body_;
    bool body_failed_ = false;
    uint64_t start_ns_ = 0;
    uint64_t last_mark_ns_ = 0;
    bool marked_ = false;
    std::array<char, kPinCount> initial_{}, now_{};
    std::array<double, kPinCount> initial_volts_{}, now_volts_{};
    std::array<bool, kPinCount> touched_{}, analog_{};
};

}  // namespace sim

#endif
