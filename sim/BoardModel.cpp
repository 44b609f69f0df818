#include "sim/BoardModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace sim {

using namespace lpc1768;

namespace {

constexpr std::chrono::milliseconds kIdleWait{20};
// The display module's lines: P0.10 (p28) and P0.11 (p27).
constexpr PinIndex kDisplaySda = 10;
constexpr PinIndex kDisplayScl = 11;

// The pin function of `kind` that port pin `pin` has; the description must have it (at compile
// time a throw is an error).
constexpr const PinFunction& function_of(PinIndex pin, SignalKind kind) {
    for (const PinFunction& f : PIN_FUNCTIONS) {
        if (f.port == pin / 32 && f.pin == pin % 32 && f.kind == kind) return f;
    }
    throw std::logic_error("the board description has no such pin function");
}

// The console's transmit line: the TXD that a console pin (wired to the USB interface chip) carries.
constexpr const PinFunction& console_txd() {
    for (const BoardPin& pin : BOARD_PINS) {
        if (pin.kind == BoardPinKind::console && carries(pin.port, pin.bit, SignalKind::tx)) {
            return function_of(32u * pin.port + pin.bit, SignalKind::tx);
        }
    }
    throw std::logic_error("no console pin carries a TXD");
}
constexpr const PinFunction& kConsoleTxd = console_txd();
constexpr const PinFunction& kDisplaySdaFunction = function_of(kDisplaySda, SignalKind::sda);
static_assert(kConsoleTxd.block == nth(BlockId::UART0, kConsoleTxd.unit), "a console pin carries a UART's TXD");
static_assert(kDisplaySdaFunction.block == nth(BlockId::I2C0, kDisplaySdaFunction.unit),
              "the display's data line carries an I2C bus's SDA");

Role role_of(BlockId block) {
    return (block == kConsoleTxd.block ? kConsole : kNoRole) | (block == kDisplaySdaFunction.block ? kDisplayBus : kNoRole);
}

// Every model of the board, the numbered ones in their arrays, for the block table.
void collect(std::vector<Peripheral*>& models, Peripheral& model) { models.push_back(&model); }
template <typename Model, std::size_t N>
void collect(std::vector<Peripheral*>& models, std::array<Model, N>& numbered) {
    for (Model& model : numbered) models.push_back(&model);
}
template <typename... Models>
std::vector<Peripheral*> models_of(Models&... models) {
    std::vector<Peripheral*> all;
    (collect(all, models), ...);
    return all;
}

// The 12-bit result of a voltage on an analog input.
uint32_t convert(double volts) {
    double fraction = volts / Nets::kSupplyVolts;
    if (fraction <= 0) return 0;
    if (fraction >= 1) return ADDR_RESULT_MAX;
    return static_cast<uint32_t>(std::lround(fraction * ADDR_RESULT_MAX));
}

// The converter's inputs AD0.0 .. AD0.7, found once.
std::array<SignalId, ADC_CHANNEL_COUNT> adc_inputs(const PinConnect& pins) {
    std::array<SignalId, ADC_CHANNEL_COUNT> inputs{};
    for (unsigned channel = 0; channel < ADC_CHANNEL_COUNT; ++channel) {
        inputs[channel] = pins.signal(BlockId::ADC, SignalKind::adc, channel);
    }
    return inputs;
}

}  // namespace

Board::Model::Model(BoardOptions board_options)
    : clock(board_options.virtual_clock),
      gpio([this](unsigned port) { return nets.port_levels(port); }),
      pwm(clock, system, changes),
      nets(pins, gpio, pwm, dac),
      uarts{Uart(0, clock, system, pins), Uart(1, clock, system, pins), Uart(2, clock, system, pins),
            Uart(3, clock, system, pins)},
      adc(system, [this, inputs = adc_inputs(pins)](unsigned channel) {
          const PinIndex pin = pins.carrier(inputs[channel]);
          if (pin == PinConnect::kNoPin) return 0u;  // the channel's pin is not connected to the converter
          return convert(nets.volts(pin));
      }),
      ssps{Ssp(0, system, pins, spi_devices[0]), Ssp(1, system, pins, spi_devices[1])},
      display(clock),
      i2cs{I2c(0, clock, system, pins, nets), I2c(1, clock, system, pins, nets), I2c(2, clock, system, pins, nets)},
      timers{Timer(0, clock, system), Timer(1, clock, system), Timer(2, clock, system), Timer(3, clock, system)},
      core(board_options.debugger_attached),
      console(uarts[kConsoleTxd.unit]),
      display_bus(i2cs[kDisplaySdaFunction.unit]) {
    console.on_transmit([this](uint8_t byte) {
        notices.console.push_back(byte);
        if (notices.console.size() >= kConsoleBatchLimit) notices_due = true;
    });
    // A model of a block the description lacks cannot be written (it has no BlockId); a block
    // of the description without a model, or with two, stops the board from being made.
    for (Peripheral* model : models_of(system, pins, gpio, dac, pwm, adc, uarts, ssps, i2cs, timers, core)) {
        const std::string refused = blocks.add(*model, role_of(model->block_id()));
        if (!refused.empty()) throw std::logic_error("board model: " + refused);
    }
    const std::string unmodelled = blocks.unmodelled();
    if (!unmodelled.empty()) throw std::logic_error("board model: no model of the block " + unmodelled);
    fit_display(board_options.display);
    flow_control = board_options.flow_control;
    shown = display.visible();
    driven_shown.fill(-1);
}

void Board::Model::fit_display(bool present) {
    display_bus.attach(present ? &display : nullptr);
    for (PinIndex line : {kDisplaySda, kDisplayScl}) nets.board_pull_up(line, present);
}

void Board::Model::halt(int status, const std::string& report) {
    if (halted) return;
    halted = true;
    halt_status = status;
    halt_report = report;
    notices.halt = std::make_pair(status, report);
    notices_due = true;
    changes.note();
    changed.notify_all();
}

void Board::Model::fault(const char* access, uint32_t address, unsigned size, const char* why) {
    char report[128];
    std::snprintf(report, sizeof report, "fault: %s of %u bytes at 0x%08X (%s)", access, size,
                  static_cast<unsigned>(address), why);
    halt(kFaultStatus, report);
}

void Board::Model::release_console() {
    if (!notices.console.empty()) notices_due = true;
}

void Board::Model::idle_wait(Uart& uart, std::unique_lock<std::mutex>& lock) {
    // Whichever UART the firmware waits on: once the console's input has ended nothing more
    // is coming from the person at it, and a board left waiting would never end.
    if (console_closed) {
        halt(0, "");
        return;
    }
    waiting_on = &uart;
    // Console bytes on the wire come within a character time: no reason to sleep.
    if (&uart == &console && !console_queue.empty() && !flow_control && clock.virtual_time()) return;
    changed.wait_for(lock, kIdleWait, [&] { return halted || console_closed || !uart.receive_empty(); });
}

void Board::Model::top_up_console(bool firmware_waits) {
    while (!console_queue.empty()) {
        const TypedByte next = console_queue.front();
        if (!console.receiving()) {
            if (!console_routed_once) return;
        } else if (flow_control || !clock.virtual_time()) {
            // A host the system may stop at any time cannot pace a wire in real time as a
            // chip would read it: on the real clock the far end waits for room as well.
            if (console.paced_input_waits()) return;
        } else if (console.overrun_armed()) {
            console_arrived_ns = clock.now_us() * 1000;  // at once, until one is lost
        } else {
            const uint64_t due_ns = std::max(next.typed_us * 1000, console_arrived_ns + console.character_ns());
            if (due_ns > clock.now_us() * 1000) {
                // It waits until a byte reaches the receiver (one lost on the way does not).
                if (!firmware_waits || !console.receive_empty()) return;
                clock.wait_until((due_ns + 999) / 1000);
                if (due_ns > clock.now_us() * 1000) return;  // real time has not got there yet
            }
            console_arrived_ns = due_ns;
        }
        console.arrive(next.value);
        console_queue.pop_front();
    }
}

void Board::Model::console_room_made() {
    if (console_feeder_waiting && console_queue.size() <= kConsoleQueueRefill) changed.notify_all();
}

void Board::Model::note_display() {
    auto now = display.visible();
    if (now == shown) return;
    shown = now;
    notices.display = now;
    notices_due = true;
}

void Board::Model::note_pins() {
    for (PinIndex pin = 0; pin < kPinCount; ++pin) {
        const bool driven = pins.function(pin) == FUNC_GPIO && gpio.output(pin);
        const int8_t now = driven ? static_cast<int8_t>(nets.level(pin) == Level::High) : -1;
        if (now == driven_shown[pin]) continue;
        driven_shown[pin] = now;
        if (driven) {
            notices.pins.emplace_back(pin, now == 1);
            notices_due = true;
        }
    }
}

Notices Board::Model::take_notices() {
    Notices taken = std::move(notices);
    notices = Notices{};
    notices_due = false;
    taken.console_sink = console_sink;
    taken.display_sink = display_sink;
    taken.halt_sink = halt_sink;
    taken.pin_sink = pin_sink;
    return taken;
}

void Notices::deliver() const {
    if (!console.empty() && console_sink && *console_sink) (*console_sink)(console.data(), console.size());
    if (display && display_sink && *display_sink) (*display_sink)(display->first, display->second);
    if (pin_sink && *pin_sink) {
        for (const auto& [pin, high] : pins) (*pin_sink)(pin, high);
    }
    if (halt && halt_sink && *halt_sink) (*halt_sink)(halt->first, halt->second);
}

}  // namespace sim
