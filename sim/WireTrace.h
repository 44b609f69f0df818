#ifndef KESTREVANE_SIM_WIRETRACE_H
#define KESTREVANE_SIM_WIRETRACE_H

// The pins as a logic analyser sees them. While a recording runs, the blocks report what they
// put on their pins (a UART byte, an SPI frame, an I2C step) and the trace lays it out bit by
// bit at the rate the block's registers really give; GPIO and analog levels are read from the
// nets after each write that may change them; PWM edges follow from the match values.
//
// The wire's time is the board's clock in nanoseconds, stretched where the model does in no
// time what takes the wire a while: a firmware that waits for a transfer to end goes on when
// the wire is done, so everything after it moves on by as much. Called under the board's lock.

#include <array>
#include <cstdint>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "sim/Board.h"
#include "sim/PinConnect.h"
#include "sim/PwmWave.h"
#include "sim/VcdRecording.h"

namespace sim {

class I2c;
class Ssp;
class Uart;

class WireTrace {
public:
    explicit WireTrace(Board::Model& board);

    uint64_t now_ns() const;
    // Adds a recording that starts now with the levels as they are.
    void record(std::unique_ptr<VcdRecording> recording);
    // Ends a recording at the end of what is on the wire so far and writes its file; an error
    // line when the file could not be written. True in `last` when no recording is left.
    std::string finish(const VcdRecording* recording, bool& last);
    const std::vector<std::unique_ptr<VcdRecording>>& recordings() const { return recordings_; }

    // After a write to a block, with what its model declares such a write may reach.
    void after_write(Reach reach);
    // After a probe request (an outside driver, a voltage, the time moved on).
    void after_probe();

    void uart_sent(const Uart& uart, uint8_t byte);
    void uart_received(const Uart& uart, uint8_t byte, uint32_t errors);
    void spi_frame(const Ssp& ssp, unsigned bits, unsigned mode, uint32_t mosi, uint32_t miso);
    void i2c_start(const I2c& i2c, bool repeated);
    void i2c_byte(const I2c& i2c, uint8_t byte, bool ack);
    void i2c_stop(const I2c& i2c);

private:
    // What drives a pin's trace: the nets, or a block laying out its frames.
    enum class Carrier : uint8_t { Nets, UartTx, UartRx, Pwm, SspClock, SspOut, SspIn, I2cClock, I2cData, Analog };
    struct PinRole {
        Carrier carrier = Carrier::Nets;
        uint8_t unit = 0;  // the UART, SSP, I2C or PWM channel
    };
    struct Pending {
        WireEvent event;
        bool operator>(const Pending& other) const {
            return event.at_ns != other.event.at_ns ? event.at_ns > other.event.at_ns : event.order > other.event.order;
        }
    };

    void level(uint64_t at_ns, PinIndex pin, char level);
    void volts(uint64_t at_ns, PinIndex pin, double volts);
    // The level on every pin that carries the unit's line.
    void signal(uint64_t at_ns, PinRole role, char level);
    // The firmware waited until `at_ns`: the board's clock maps to no earlier wire time.
    void hold_until(uint64_t at_ns);
    // Hands the recordings every event before `until_ns` (nothing later can come before it).
    void deliver_before(uint64_t until_ns);
    void catch_up();
    // The PWM unit's registers as they are now.
    void follow_pwm();
    void pwm_edge(uint64_t at_ns, unsigned channel, bool high);
    void sample();
    PinRole role_of(PinIndex pin) const;
    char idle_level(PinIndex pin, PinRole role) const;
    char released(PinIndex pin) const;
    char i2c_released(const I2c& i2c, Carrier line) const;
    // Where the unit's line is free again; past frames are on it until then.
    uint64_t& busy_until(PinRole role);
    // Where a piece of an I2C transfer, just finished, starts on the wire.
    uint64_t i2c_piece(const I2c& i2c, uint64_t length_ns);
    // One I2C bit: SDA set while SCL is low, then a clock pulse; returns the bit's end.
    uint64_t i2c_bit(const I2c& i2c, uint64_t at_ns, char data);
    struct I2cTiming {
        uint64_t high_ns, low_ns;
    };
    I2cTiming i2c_timing(const I2c& i2c) const;

    Board::Model& board_;
    uint64_t offset_ns_ = 0;
    uint64_t delivered_until_ns_ = 0;
    uint64_t order_ = 0;
    std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> pending_;
    std::array<char, kPinCount> shown_{};      // the last level handed to the recordings
    std::array<char, kPinCount> sampled_{};    // the last level read from the nets or idle
    std::array<double, kPinCount> shown_volts_{};
    std::array<PinRole, kPinCount> roles_{};
    std::array<uint64_t, 4> uart_tx_busy_{}, uart_rx_busy_{};
    std::array<uint64_t, 2> ssp_busy_{};
    std::array<uint64_t, 3> i2c_busy_{};
    uint64_t never_busy_ = 0;
    PwmWave pwm_;
    std::vector<std::unique_ptr<VcdRecording>> recordings_;
};

}  // namespace sim

#endif
