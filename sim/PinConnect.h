#ifndef KESTREVANE_SIM_PINCONNECT_H
#define KESTREVANE_SIM_PINCONNECT_H

// The pin connect block: which function each pin carries and which resistor it has.

#include <array>
#include <cstdint>
#include <iterator>

#include "chip/lpc1768.h"
#include "sim/Peripheral.h"
#include "sim/Storage.h"

namespace sim {

// A port pin as an index 0..159: 32 * port + bit, the low bits of the firmware's PinName.
using PinIndex = unsigned;
constexpr unsigned kPinCount = lpc1768::GPIO_PORT_COUNT * 32;
constexpr unsigned pin_port(PinIndex pin) { return pin / 32; }
constexpr unsigned pin_bit(PinIndex pin) { return pin % 32; }

enum class Pull { Up, Repeater, None, Down };

// A signal of the chip's function table (a name of one block, e.g. RXD0 of UART0), found by
// name once; what carries it is then known without a search.
using SignalId = unsigned;

class PinConnect : public Peripheral {
public:
    PinConnect();
    bool read(uint32_t offset, uint32_t& value) override { return registers_.read(offset, value); }
    bool write(uint32_t offset, uint32_t value, uint32_t lanes) override;
    bool byte_lanes() const override { return true; }

    uint32_t function(PinIndex pin) const { return functions_[pin]; }
    Pull pull(PinIndex pin) const;
    // PINMODE_OD's choice, or a pad that is open-drain whatever is chosen (I2C0's).
    bool open_drain(PinIndex pin) const;
    // GPIO, pull-up (or none where the pin has none) and push-pull, as after reset.
    bool at_reset(PinIndex pin) const;
    // The entry of the chip's function table this pin carries now, or null (GPIO, or a
    // function the board does not use).
    const lpc1768::PinFunction* routed(PinIndex pin) const { return routed_[pin]; }

    // The block's signal of `kind` and `unit` (the unit of TXD2, the channel of AD0_5); a
    // signal the table lacks is never routed.
    SignalId signal(lpc1768::BlockId block, lpc1768::SignalKind kind, unsigned unit) const;
    // True when some pin carries the signal.
    bool signal_routed(SignalId signal) const { return carriers_[signal] != kNoPin; }
    // The first pin in the table's order that carries the signal, or kNoPin.
    static constexpr PinIndex kNoPin = kPinCount;
    PinIndex carrier(SignalId signal) const { return carriers_[signal]; }

private:
    static constexpr std::size_t kEntries = std::size(lpc1768::PIN_FUNCTIONS);
    // Recomputes what the selections route; PINSEL changes seldom, an access reads often.
    void route();
    bool open_drain_selected(PinIndex pin) const;

    Storage registers_;
    std::array<uint8_t, kPinCount> functions_{};
    std::array<const lpc1768::PinFunction*, kPinCount> routed_{};
    std::array<SignalId, kEntries> entry_signals_{};  // per table entry, its signal
    std::array<PinIndex, kEntries + 1> carriers_{};   // per signal; the last for names the table lacks
};

}  // namespace sim

#endif
