#include "sim/WireTrace.h"

#include <cmath>

#include "sim/BoardModel.h"

namespace sim {

using namespace lpc1768;

namespace {

constexpr uint64_t kNsPerUs = 1000;
// Edges a long stretch of PWM may gather before they go to the recordings.
constexpr std::size_t kPendingLimit = 4096;

char level_char(Level level) {
    switch (level) {
    case Level::High: return '1';
    case Level::Low: return '0';
    default: return 'z';
    }
}

uint64_t at_bit(uint64_t start_ns, double bit_ns, double bits) {
    return start_ns + static_cast<uint64_t>(std::llround(bits * bit_ns));
}

// The bits of a UART character as LCR frames it, start bit first; each bit is a half-bit
// step long, so that 1.5 stop bits fit.
std::vector<char> uart_half_bits(uint32_t lcr, uint8_t byte, uint32_t errors) {
    const unsigned data_bits = lcr_data_bits(lcr);
    std::vector<char> halves;
    auto bit = [&halves](bool one, unsigned half_steps = 2) { halves.insert(halves.end(), half_steps, one ? '1' : '0'); };
    const bool brk = errors & LSR_BI;  // the whole character low
    bit(false);
    unsigned ones = 0;
    for (unsigned i = 0; i < data_bits; ++i) {
        const bool one = !brk && ((byte >> i) & 1);
        ones += one;
        bit(one);
    }
    if (lcr & LCR_PARITY_ENABLE) {
        bool parity = false;
        switch ((lcr & LCR_PARITY_SELECT_MASK) >> LCR_PARITY_SELECT_SHIFT) {
        case 0: parity = ones % 2 == 0; break;  // odd
        case 1: parity = ones % 2 == 1; break;  // even
        case 2: parity = true; break;
        default: parity = false; break;
        }
        if (errors & LSR_PE) parity = !parity;
        bit(!brk && parity);
    }
    bit(!brk && !(errors & LSR_FE));
    if (lcr & LCR_STOP_2BIT) bit(!brk, data_bits == 5 ? 1 : 2);
    return halves;
}

}  // namespace

WireTrace::WireTrace(Board::Model& board) : board_(board) {
    delivered_until_ns_ = now_ns();
    for (PinIndex pin = 0; pin < kPinCount; ++pin) {
        roles_[pin] = role_of(pin);
        shown_[pin] = sampled_[pin] = idle_level(pin, roles_[pin]);
        shown_volts_[pin] = board_.nets.volts(pin);
    }
    follow_pwm();  // a unit already running starts a period now
}

uint64_t WireTrace::now_ns() const { return board_.clock.now_us() * kNsPerUs + offset_ns_; }

void WireTrace::hold_until(uint64_t at_ns) {
    const uint64_t now = now_ns();
    if (at_ns > now) offset_ns_ += at_ns - now;
}

void WireTrace::record(std::unique_ptr<VcdRecording> recording) {
    catch_up();
    sample();
    deliver_before(now_ns());
    // The levels handed on so far hold up to now: a change now is an edge in the file, which a
    // decoder sees (a start bit that begins as the recording does).
    recording->begin(delivered_until_ns_ > 0 ? delivered_until_ns_ - 1 : 0, shown_, shown_volts_);
    // Pins already out of their reset state belong to a default recording from the start.
    for (PinIndex pin = 0; pin < kPinCount; ++pin) {
        if (!board_.pins.at_reset(pin) || board_.gpio.output(pin)) recording->touch(pin);
        if (roles_[pin].carrier == Carrier::Analog) recording->analog_input(pin);
    }
    recordings_.push_back(std::move(recording));
}

std::string WireTrace::finish(const VcdRecording* recording, bool& last) {
    catch_up();
    uint64_t end = now_ns();
    std::string error;
    for (auto it = recordings_.begin(); it != recordings_.end(); ++it) {
        if (it->get() != recording) continue;
        deliver_before(now_ns());
        // What is on its way goes in whole: a byte the firmware sent, a frame's last edges.
        auto ahead = pending_;
        for (; !ahead.empty(); ahead.pop()) {
            (*it)->change(ahead.top().event);
            if (ahead.top().event.at_ns > end) end = ahead.top().event.at_ns;
        }
        error = (*it)->finish(end);
        recordings_.erase(it);
        break;
    }
    last = recordings_.empty();
    return error;
}

void WireTrace::level(uint64_t at_ns, PinIndex pin, char level) {
    if (at_ns < delivered_until_ns_) at_ns = delivered_until_ns_;
    pending_.push({WireEvent{at_ns, order_++, pin, false, level, 0.0}});
}

void WireTrace::volts(uint64_t at_ns, PinIndex pin, double volts) {
    if (at_ns < delivered_until_ns_) at_ns = delivered_until_ns_;
    pending_.push({WireEvent{at_ns, order_++, pin, true, '0', volts}});
}

void WireTrace::signal(uint64_t at_ns, PinRole role, char level) {
    for (PinIndex pin = 0; pin < kPinCount; ++pin) {
        if (roles_[pin].carrier == role.carrier && roles_[pin].unit == role.unit) this->level(at_ns, pin, level);
    }
}

// An open-drain line of the I2C bus let go: high with the bus's pull-ups, else floating.
char WireTrace::i2c_released(const I2c& i2c, Carrier line) const {
    for (PinIndex pin = 0; pin < kPinCount; ++pin) {
        if (roles_[pin].carrier == line && roles_[pin].unit == i2c.index()) return released(pin);
    }
    return '1';
}

void WireTrace::deliver_before(uint64_t until_ns) {
    while (!pending_.empty() && pending_.top().event.at_ns < until_ns) {
        const WireEvent& event = pending_.top().event;
        if (event.analog) shown_volts_[event.pin] = event.volts;
        else shown_[event.pin] = event.level;
        for (const auto& recording : recordings_) recording->change(event);
        pending_.pop();
    }
    if (until_ns > delivered_until_ns_) delivered_until_ns_ = until_ns;
}

// The PWM's edges up to now, handed on as they come so that a long stretch does not pile up.
void WireTrace::catch_up() {
    const uint64_t now = now_ns();
    pwm_.run_until(now, [this](uint64_t at_ns, unsigned channel, bool high) {
        pwm_edge(at_ns, channel, high);
        if (pending_.size() >= kPendingLimit) deliver_before(at_ns);
    });
}

WireTrace::PinRole WireTrace::role_of(PinIndex pin) const {
    if (board_.pins.function(pin) == FUNC_GPIO) return {};
    const lpc1768::PinFunction* routed = board_.pins.routed(pin);
    if (routed == nullptr) return {};
    const uint8_t unit = routed->unit;
    switch (routed->kind) {
    case SignalKind::tx: return {Carrier::UartTx, unit};
    case SignalKind::rx: return {Carrier::UartRx, unit};
    case SignalKind::pwm: return {Carrier::Pwm, unit};
    case SignalKind::sck: return {Carrier::SspClock, unit};
    case SignalKind::mosi: return {Carrier::SspOut, unit};
    case SignalKind::miso: return {Carrier::SspIn, unit};
    case SignalKind::scl: return {Carrier::I2cClock, unit};
    case SignalKind::sda: return {Carrier::I2cData, unit};
    case SignalKind::adc:
    case SignalKind::dac: return {Carrier::Analog, 0};
    case SignalKind::ssel: break;
    }
    return {};
}

// An open-drain line the chip has let go: the bus's pull-ups, or nothing.
char WireTrace::released(PinIndex pin) const { return level_char(board_.nets.level(pin)); }

char WireTrace::idle_level(PinIndex pin, PinRole role) const {
    switch (role.carrier) {
    case Carrier::UartTx:
    case Carrier::UartRx: return '1';
    case Carrier::Pwm: return pwm_.output(role.unit) ? '1' : '0';
    case Carrier::SspClock: return board_.ssps[role.unit].clock_idles_high() ? '1' : '0';
    case Carrier::SspOut:
    case Carrier::SspIn: return '0';
    case Carrier::I2cClock:
    case Carrier::I2cData: return released(pin);
    default: return level_char(board_.nets.level(pin));
    }
}

uint64_t& WireTrace::busy_until(PinRole role) {
    switch (role.carrier) {
    case Carrier::UartTx: return uart_tx_busy_[role.unit];
    case Carrier::UartRx: return uart_rx_busy_[role.unit];
    case Carrier::SspClock:
    case Carrier::SspOut:
    case Carrier::SspIn: return ssp_busy_[role.unit];
    case Carrier::I2cClock:
    case Carrier::I2cData: return i2c_busy_[role.unit];
    default: never_busy_ = 0; return never_busy_;
    }
}

// Each pin's level from the nets, or its line's idle level where a block carries it and no
// frame is on it; a pin newly carried by a block starts at its idle level.
void WireTrace::sample() {
    const uint64_t now = now_ns();
    for (PinIndex pin = 0; pin < kPinCount; ++pin) {
        const PinRole role = role_of(pin);
        const bool moved = role.carrier != roles_[pin].carrier || role.unit != roles_[pin].unit;
        roles_[pin] = role;
        if (role.carrier == Carrier::Analog) {
            for (const auto& recording : recordings_) recording->analog_input(pin);
            const double v = board_.nets.volts(pin);
            if (v != shown_volts_[pin]) {
                shown_volts_[pin] = v;
                volts(now, pin, v);
            }
        }
        if (!board_.pins.at_reset(pin) || board_.gpio.output(pin)) {
            for (const auto& recording : recordings_) recording->touch(pin);
        }
        // PWM and I2C lines are the blocks' own between frames too (SCL held low mid-transfer).
        const bool own_lines = role.carrier == Carrier::Pwm || role.carrier == Carrier::I2cClock ||
                               role.carrier == Carrier::I2cData;
        if (!moved && (own_lines || busy_until(role) > now)) continue;
        const char idle = idle_level(pin, role);
        if (idle != sampled_[pin] || moved) {
            sampled_[pin] = idle;
            level(now, pin, idle);
        }
    }
}

void WireTrace::follow_pwm() {
    PwmWave::Setting now;
    now.counting = board_.pwm.counting();
    now.tick_hz = board_.pwm.tick_hz();
    for (unsigned n = 0; n <= PwmWave::kChannels; ++n) {
        now.match[n] = board_.pwm.match(n);
        now.latched[n] = board_.pwm.next_match(n);
        now.enabled[n] = n > 0 && board_.pwm.channel_enabled(n);
    }
    pwm_.update(now_ns(), now, [this](uint64_t at_ns, unsigned channel, bool high) { pwm_edge(at_ns, channel, high); });
}

void WireTrace::pwm_edge(uint64_t at_ns, unsigned channel, bool high) {
    for (PinIndex pin = 0; pin < kPinCount; ++pin) {
        if (roles_[pin].carrier == Carrier::Pwm && roles_[pin].unit == channel) level(at_ns, pin, high ? '1' : '0');
    }
}

void WireTrace::after_write(Reach reach) {
    catch_up();
    if (reach & kWriteShapesWave) {
        follow_pwm();
    } else if (reach & kWriteMovesPins) {
        sample();
    }
    deliver_before(now_ns());
}

void WireTrace::after_probe() {
    catch_up();
    sample();
    deliver_before(now_ns());
}

void WireTrace::uart_sent(const Uart& uart, uint8_t byte) {
    const double rate = uart.bit_rate_hz();
    if (rate <= 0) return;
    catch_up();
    const double half_ns = 0.5e9 / rate;
    const auto unit = static_cast<uint8_t>(uart.index());
    uint64_t& busy = uart_tx_busy_[unit];
    const uint64_t start = std::max(now_ns(), busy);
    const std::vector<char> halves = uart_half_bits(uart.line_control(), byte, 0);
    for (std::size_t i = 0; i < halves.size(); ++i) {
        if (i == 0 || halves[i] != halves[i - 1]) signal(at_bit(start, half_ns, i), {Carrier::UartTx, unit}, halves[i]);
    }
    busy = at_bit(start, half_ns, halves.size());
    // The firmware's next byte waits for this one to leave the FIFO for the shift register.
    hold_until(start);
    deliver_before(now_ns());
}

void WireTrace::uart_received(const Uart& uart, uint8_t byte, uint32_t errors) {
    const double rate = uart.bit_rate_hz();
    if (rate <= 0) return;
    catch_up();
    const double half_ns = 0.5e9 / rate;
    const std::vector<char> halves = uart_half_bits(uart.line_control(), byte, errors);
    const uint64_t length = at_bit(0, half_ns, halves.size());
    const auto unit = static_cast<uint8_t>(uart.index());
    uint64_t& busy = uart_rx_busy_[unit];
    // The byte has just arrived: its stop bit ends now, unless the line was busy till then.
    const uint64_t now = now_ns();
    uint64_t start = now > length ? now - length : 0;
    start = std::max({start, busy, delivered_until_ns_});
    for (std::size_t i = 0; i < halves.size(); ++i) {
        if (i == 0 || halves[i] != halves[i - 1]) signal(at_bit(start, half_ns, i), {Carrier::UartRx, unit}, halves[i]);
    }
    signal(at_bit(start, half_ns, halves.size()), {Carrier::UartRx, unit}, '1');
    busy = at_bit(start, half_ns, halves.size());
    hold_until(busy);  // the firmware cannot read the byte before it is in
    deliver_before(now_ns());
}

void WireTrace::spi_frame(const Ssp& ssp, unsigned bits, unsigned mode, uint32_t mosi, uint32_t miso) {
    const double rate = ssp.bit_rate_hz();
    if (rate <= 0) return;
    catch_up();
    const double half_ns = 0.5e9 / rate;
    const char idle = (mode & 2) ? '1' : '0';
    const char active = idle == '1' ? '0' : '1';
    const bool late = mode & 1;  // CPHA: data changes on the leading edge, is taken on the trailing
    const auto unit = static_cast<uint8_t>(ssp.index());
    uint64_t& busy = ssp_busy_[unit];
    const uint64_t start = std::max(now_ns(), busy);
    for (unsigned i = 0; i < bits; ++i) {
        const unsigned shift = bits - 1 - i;  // MSB first
        const uint64_t leading = at_bit(start, half_ns, 2 * i + 1);
        const uint64_t data_at = late ? leading : at_bit(start, half_ns, 2 * i);
        signal(data_at, {Carrier::SspOut, unit}, ((mosi >> shift) & 1) ? '1' : '0');
        signal(data_at, {Carrier::SspIn, unit}, ((miso >> shift) & 1) ? '1' : '0');
        signal(leading, {Carrier::SspClock, unit}, active);
        signal(at_bit(start, half_ns, 2 * i + 2), {Carrier::SspClock, unit}, idle);
    }
    busy = at_bit(start, half_ns, 2 * bits + 1);
    hold_until(busy);  // the firmware waits for the device's answer
    deliver_before(now_ns());
}

WireTrace::I2cTiming WireTrace::i2c_timing(const I2c& i2c) const {
    const double pclk = static_cast<double>(i2c.pclk_hz());
    if (pclk <= 0) return {1000, 1000};
    return {static_cast<uint64_t>(std::llround(i2c.clock_high_cycles() * 1e9 / pclk)),
            static_cast<uint64_t>(std::llround(i2c.clock_low_cycles() * 1e9 / pclk))};
}

// The bus has just finished a piece `length_ns` long (the interface takes its bit times on the
// board's clock): it ends now, unless the line was busy until later.
uint64_t WireTrace::i2c_piece(const I2c& i2c, uint64_t length_ns) {
    catch_up();
    const uint64_t now = now_ns();
    uint64_t& busy = i2c_busy_[i2c.index()];
    const uint64_t start = std::max({now > length_ns ? now - length_ns : 0, busy, delivered_until_ns_});
    busy = start + length_ns;
    hold_until(busy);
    return start;
}

uint64_t WireTrace::i2c_bit(const I2c& i2c, uint64_t at_ns, char data) {
    const I2cTiming t = i2c_timing(i2c);
    const auto unit = static_cast<uint8_t>(i2c.index());
    signal(at_ns + t.low_ns / 2, {Carrier::I2cData, unit}, data);
    signal(at_ns + t.low_ns, {Carrier::I2cClock, unit}, i2c_released(i2c, Carrier::I2cClock));
    signal(at_ns + t.low_ns + t.high_ns, {Carrier::I2cClock, unit}, '0');
    return at_ns + t.low_ns + t.high_ns;
}

void WireTrace::i2c_start(const I2c& i2c, bool repeated) {
    const I2cTiming t = i2c_timing(i2c);
    const auto unit = static_cast<uint8_t>(i2c.index());
    const char high = i2c_released(i2c, Carrier::I2cData);
    uint64_t at = i2c_piece(i2c, (repeated ? t.low_ns : 0) + t.high_ns);
    if (repeated) {
        // SCL is low after the last acknowledge: SDA let go, SCL up, then the START.
        signal(at + t.low_ns / 2, {Carrier::I2cData, unit}, high);
        signal(at + t.low_ns, {Carrier::I2cClock, unit}, i2c_released(i2c, Carrier::I2cClock));
        at += t.low_ns;
    }
    signal(at + t.high_ns / 2, {Carrier::I2cData, unit}, '0');
    signal(at + t.high_ns, {Carrier::I2cClock, unit}, '0');
    deliver_before(now_ns());
}

void WireTrace::i2c_byte(const I2c& i2c, uint8_t byte, bool ack) {
    const I2cTiming t = i2c_timing(i2c);
    const auto unit = static_cast<uint8_t>(i2c.index());
    const char high = i2c_released(i2c, Carrier::I2cData);
    uint64_t at = i2c_piece(i2c, 9 * (t.low_ns + t.high_ns));
    for (int bit = 7; bit >= 0; --bit) at = i2c_bit(i2c, at, ((byte >> bit) & 1) ? high : '0');
    at = i2c_bit(i2c, at, ack ? '0' : high);  // the device pulls SDA low to acknowledge
    signal(at + t.low_ns / 4, {Carrier::I2cData, unit}, high);  // and lets it go after the clock
    deliver_before(now_ns());
}

void WireTrace::i2c_stop(const I2c& i2c) {
    const I2cTiming t = i2c_timing(i2c);
    const auto unit = static_cast<uint8_t>(i2c.index());
    const char high = i2c_released(i2c, Carrier::I2cData);
    const uint64_t at = i2c_piece(i2c, t.low_ns + t.high_ns);
    signal(at + t.low_ns / 2, {Carrier::I2cData, unit}, '0');
    signal(at + t.low_ns, {Carrier::I2cClock, unit}, i2c_released(i2c, Carrier::I2cClock));
    signal(at + t.low_ns + t.high_ns / 2, {Carrier::I2cData, unit}, high);
    deliver_before(now_ns());
}

}  // namespace sim
