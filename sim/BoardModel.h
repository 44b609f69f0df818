#ifndef KESTREVANE_SIM_BOARDMODEL_H
#define KESTREVANE_SIM_BOARDMODEL_H

// What a Board holds: the chip's blocks, the parts around it, the time, and the state shared
// between the firmware's thread and the outside world. Guarded by `mutex`.

#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/Adc.h"
#include "sim/BlockTable.h"
#include "sim/Board.h"
#include "sim/ChangeCount.h"
#include "sim/Clock.h"
#include "sim/Core.h"
#include "sim/Dac.h"
#include "sim/Gpio.h"
#include "sim/I2c.h"
#include "sim/Nets.h"
#include "sim/PinConnect.h"
#include "sim/Pwm.h"
#include "sim/SpiDevice.h"
#include "sim/Ssp.h"
#include "sim/St7032.h"
#include "sim/SystemControl.h"
#include "sim/Timer.h"
#include "sim/Uart.h"
#include "sim/WireTrace.h"

namespace sim {

// The halt status of a fault of the model (an access to no register, and the like).
constexpr int kFaultStatus = 3;
// Console bytes the board holds for the firmware before the typing side waits, and how far
// they drain before it goes on: one wake-up per couple of kilobytes, not per byte.
constexpr std::size_t kConsoleQueueLimit = 4096;
constexpr std::size_t kConsoleQueueRefill = kConsoleQueueLimit / 2;
// What UART0 sends is held until the firmware waits (for input, or on the clock) and goes out
// in one piece; a longer stretch of output goes out whenever this much has gathered.
constexpr std::size_t kConsoleBatchLimit = 4096;

// Sinks are shared so that they can be called with the lock released.
template <typename Signature>
using Sink = std::shared_ptr<std::function<Signature>>;

// What has to reach the outside once the lock is released, with the sinks to call.
struct Notices {
    std::vector<uint8_t> console;
    std::optional<std::pair<std::string, std::string>> display;
    std::optional<std::pair<int, std::string>> halt;
    std::vector<std::pair<PinIndex, bool>> pins;  // driven pins that changed, with their level
    Sink<void(const uint8_t*, std::size_t)> console_sink;
    Sink<void(const std::string&, const std::string&)> display_sink;
    Sink<void(int, const std::string&)> halt_sink;
    Sink<void(PinIndex, bool)> pin_sink;

    void deliver() const;
};

struct Board::Model {
    explicit Model(BoardOptions options);
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    std::mutex mutex;
    std::condition_variable changed;  // input arrived, the FIFO drained, or the board halted
    ChangeCount changes;              // what the probe shows may have changed (Board::changes)

    Clock clock;
    SystemControl system;
    PinConnect pins;
    Gpio gpio;
    Dac dac;
    Pwm pwm;
    Nets nets;
    std::array<Uart, 4> uarts;
    Adc adc;
    std::array<SpiDevice, 2> spi_devices;
    std::array<Ssp, 2> ssps;
    St7032 display;
    std::array<I2c, 3> i2cs;
    std::array<Timer, 4> timers;
    Core core;
    // The board's wiring to the chip, from the description: the UART on the console's pins and
    // the I2C bus of the display's lines.
    Uart& console;
    I2c& display_bus;
    // Each model at the block it declares it is, with what the board has wired to it.
    BlockTable blocks;
    // The pins on the wire, only while a recording runs (null otherwise: no block pays for it).
    std::unique_ptr<WireTrace> trace;
    unsigned probe_traces = 0;  // trace files the probe has made, for their names
    std::string probe_trace_directory;

    // The firmware waits for input on this UART: it keeps polling the empty receiver and has
    // touched nothing else since. Null otherwise. Set once what it sent has gone out.
    const Uart* waiting_on = nullptr;
    // The firmware has taken its fatal stop without a debugger (it read DHCSR and found no
    // C_DEBUGEN), which it never leaves: it blinks the LEDs until reset. Set once what it
    // sent (the fatal message) has gone out.
    bool blinking = false;
    bool halted = false;
    int halt_status = 0;
    std::string halt_report;
    bool console_closed = false;
    bool console_routed_once = false;  // UART0's receive pin has carried RXD0 since reset
    // Bytes typed on the console's host end that have not reached UART0's receive FIFO yet,
    // with when they were typed. The firmware's own accesses top the FIFO up from here, so a
    // byte costs no hand-off between threads; the typing side waits only while the queue is full.
    struct TypedByte {
        uint8_t value;
        uint64_t typed_us;
    };
    std::deque<TypedByte> console_queue;
    uint64_t console_arrived_ns = 0;  // when the last byte on the wire reached the receive pin
    bool flow_control = false;
    bool console_feeder_waiting = false;
    std::pair<std::string, std::string> shown;  // the display's lines at the last notice
    std::array<int8_t, kPinCount> driven_shown;  // per pin: the level last noticed, -1 while not driven
    Notices notices;
    // Something in `notices` has to go out now. Checked after every access: most have nothing
    // to say, and then nothing is built or moved.
    bool notices_due = false;

    Sink<void(const uint8_t*, std::size_t)> console_sink;
    Sink<void(const std::string&, const std::string&)> display_sink;
    Sink<void(int, const std::string&)> halt_sink;
    Sink<void(PinIndex, bool)> pin_sink;
    std::function<uint64_t()> instruction_counter;
    std::function<void(uint32_t)> exception_raiser;
    std::function<HeapMark()> heap_reader;
    std::function<StackMark()> stack_reader;

    // One register access of the firmware or a debugger (`value` in or out): null when it
    // holds, else why the chip would refuse it. `block`: the block at the address, if any.
    const char* access_register(bool write, uint32_t address, unsigned size, uint32_t& value,
                                const BlockTable::Block*& block);
    void halt(int status, const std::string& report);
    void fault(const char* access, uint32_t address, unsigned size, const char* why);
    // What the console holds is due to go out: the firmware waits (polls an empty receiver,
    // or watches the time), and no answer may wait with it.
    void release_console();
    // After a UART read while the firmware polls its empty receiver: waits a while for input.
    void idle_wait(Uart& uart, std::unique_lock<std::mutex>& lock);
    // Moves queued console bytes on as the chip would take them: into the FIFO as they arrive
    // (lost when it is full; with flow control or on the real clock, while it has room) while the pin carries RXD0;
    // lost once the pin is taken from the UART (after it first carried RXD0); waiting before
    // that. `firmware_waits`: the firmware polls an empty receiver with nothing left to send,
    // so virtual time moves on to the next byte's arrival.
    void top_up_console(bool firmware_waits = false);
    // Wakes a typing side that waits for room in the queue, once it has drained.
    void console_room_made();
    // Fits the display module to the board or takes it away, with its pull-ups.
    void fit_display(bool present);
    void note_display();
    // After a write that may change what the GPIO outputs drive (only while someone listens).
    void note_pins();
    // The notices gathered so far, to deliver once the lock is released.
    Notices take_notices();
};

// What only an engine knows, read for the one request that asks for it.
struct EngineReadings {
    std::optional<uint64_t> instructions;
    std::optional<HeapMark> heap;
    std::optional<StackMark> stack;
};

// Starts a recording of `pins` (empty: the default choice) into `destination`, already open
// at `path`; the probe's own (`probe_window`) is the one `trace stop` ends.
void begin_trace(Board::Model& board, VcdRecording::File destination, const std::string& path,
                 std::vector<PinIndex> pins, bool probe_window);
// Ends a recording and writes its file: an error line, or empty.
std::string end_trace(Board::Model& board, const VcdRecording* recording);
// `trace start [PINS]` and `trace stop`, w[0] being "trace".
std::string answer_trace(Board::Model& board, const std::vector<std::string>& w);
// Pin words separated by commas: nullopt with the word it could not read in `bad`.
std::optional<std::vector<PinIndex>> parse_pin_list(const std::string& text, std::string& bad);
// The board's state in the words of the probe's `state`, the one place that holds them.
std::string state_text(const Board::Model& board);

// The probe's text contract over a locked board.
std::string answer_probe(Board::Model& board, const std::string& request, const EngineReadings& readings);
// Whether `request` changes what a look through the probe shows from outside: it drives a pin,
// sets a voltage, sends to a UART or faults its wire, or moves the clock on.
bool probe_changes_inputs(const std::string& request);

}  // namespace sim

#endif
