/*
 * Puts the board's public calls in front of one shared model, guarded by its mutex. Register
 * traffic from the firmware and from a debugger meets in access_register, which finds the block,
 * checks the access, runs the model and then updates the console, display, pins and trace. Calls
 * that may leave something for the outside run through `locked`, which delivers those notices with
 * the mutex released, so a sink may call the board again. Plain getters and setters just take the
 * mutex. Threads that wait for input, room or a halt sleep on the model's `changed` condition.
 */
#include "sim/Board.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <type_traits>

#include "chip/lpc1768.h"
#include "sim/BoardModel.h"

namespace sim {

using namespace lpc1768;

namespace {

// Natural alignment keeps an access inside one 32-bit word, which the lane arithmetic in
// access_register relies on: 2 bytes at an address ending in 2 pass, 4 bytes there do not.
bool valid_access(uint32_t address, unsigned size) {
    return (size == 1 || size == 2 || size == 4) && address % size == 0;
}

constexpr char kUnpowered[] = "block powered off in PCONP";

// Size 4 is a case of its own because shifting a 32-bit value by 32 is undefined; size 2 gives
// 0xFFFF.
uint32_t lane_mask(unsigned size) { return size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1; }

// Delivers what the board has noted for the outside once it is due, with the lock released
// meanwhile.
void deliver_due(Board::Model& state, std::unique_lock<std::mutex>& lock) {
    if (!state.notices_due) return;
    // The notices are taken out while the lock is still held, so another thread cannot deliver
    // them a second time. The lock is held again on return, but the model may have changed in
    // between, so callers must not rely on what they read before.
    Notices notices = state.take_notices();
    lock.unlock();
    notices.deliver();
    lock.lock();
}

// Runs `body` under the lock, then delivers what it left for the outside.
template <typename Body>
auto locked(Board::Model& state, Body body) {
    // The body gets the lock itself so that it can wait on `changed` or deliver early. Its result
    // is stored before the delivery, and therefore reflects the state under the lock, not what a
    // sink changed afterwards.
    std::unique_lock<std::mutex> lock(state.mutex);
    if constexpr (std::is_void_v<decltype(body(lock))>) {
        body(lock);
        deliver_due(state, lock);
    } else {
        auto result = body(lock);
        deliver_due(state, lock);
        return result;
    }
}

// The probe's `fault KIND`: the CPU takes the exception as the core would.
std::string raise_fault(const std::string& request, const std::function<void(uint32_t)>& raiser) {
    static const std::pair<const char*, uint32_t> kKinds[] = {{"fault hard", EXCEPTION_HARD_FAULT},
                                                              {"fault bus", EXCEPTION_BUS_FAULT},
                                                              {"fault usage", EXCEPTION_USAGE_FAULT},
                                                              {"fault nmi", EXCEPTION_NMI}};
    // The whole request must match, so "fault" alone or with an unknown kind falls through to the
    // usage line, and a missing raiser is reported only for a valid kind.
    for (const auto& [text, exception] : kKinds) {
        if (request != text) continue;
        if (!raiser) return "error: no CPU to fault (kestrevane-emu's)";
        raiser(exception);
        return "ok";
    }
    return "error: usage: fault hard|bus|usage|nmi";
}

}  // namespace

Board::Board(BoardOptions options) : model_(std::make_unique<Model>(options)) {}

Board::~Board() = default;

void Board::configure(BoardOptions options) {
    locked(*model_, [&](std::unique_lock<std::mutex>&) {
        model_->clock.set_virtual(options.virtual_clock);
        model_->core.attach_debugger(options.debugger_attached);
        model_->fit_display(options.display);
        model_->flow_control = options.flow_control;
    });
}

// Carries out one access for both the firmware and the debugger, with the mutex held by the
// caller. It answers null on success, or the reason for the refusal, and leaves it to the caller
// whether that halts the board. `value` is set by a successful read only, and `found` is null if
// no block holds the address.
const char* Board::Model::access_register(bool write, uint32_t address, unsigned size, uint32_t& value,
                                          const BlockTable::Block*& found) {
    waiting_on = nullptr;  // any access ends a wait for input; the next idle poll starts one
    if (!valid_access(address, size)) return "unaligned";
    found = blocks.at(address);
    if (found == nullptr) return "no register";
    Peripheral& block = *found->registers;
    const uint32_t offset = address - found->base;
    const bool console_access = found->role & kConsole;
    if (console_access) {
        // The console is brought up to date before the register is touched, so this access already
        // sees the outcome. The flag is true only for a read of LSR that finds the receiver empty
        // and the transmitter idle.
        top_up_console(!write && offset == UART_LSR && console.receive_empty() && console.transmitter_idle());
    }
    // Models work on whole words, so a narrow access is moved to its byte lanes. Writing the
    // halfword 0xBEEF at offset 0x0E gives shift 16, lanes 0xFFFF0000 and the word 0xBEEF0000 for
    // the register at 0x0C.
    const uint32_t shift = 8 * (offset % 4);
    const uint32_t lanes = lane_mask(size) << shift;
    // Checked before the model is called, so an access to a block without power changes none of
    // its registers.
    if (!system.powered(found->power_bit)) return kUnpowered;
    if (shift != 0 && !block.byte_lanes()) return "no register";
    uint32_t word = 0;
    // A read fetches the whole word and the lanes are cut out afterwards, so side effects of
    // reading, such as the ADC clearing DONE, happen for a byte read too.
    const bool held = write ? block.write(offset - offset % 4, (value << shift) & lanes, lanes)
                            : block.read(offset - offset % 4, word);
    if (!held) return "no register";
    // A violation is collected after the model has acted, so the register may already hold the new
    // value although the access is answered as refused. The follow-up steps below are then
    // skipped.
    if (const char* rule = block.take_violation()) return rule;
    if (!write) value = (word >> shift) & lane_mask(size);
    const Reach reach = found->reach;
    if (!write && (reach & kReadWatchesTime)) {
        // A busy wait; on the virtual clock it is what moves time past a latch's match.
        release_console();
        pwm.settle();
    }
    if (write && trace) trace->after_write(reach);
    if (found->role & kDisplayBus) note_display();  // a read may see a byte on the bus finished
    if (write && (reach & kWriteMovesGpioPins) && pin_sink) note_pins();
    const bool routed = write && (reach & kWriteRoutesPins);
    if (routed && console.receiving() && !console_routed_once) {
        // The wire carries what was typed from now on, a character at a time.
        console_routed_once = true;
        console_arrived_ns = clock.now_us() * 1000;
    }
    if (console_access || routed) {
        // A read may have made room, a FIFO reset or a pin routed may let the console's input on.
        top_up_console();
        console_room_made();
    }
    return nullptr;
}

uint32_t Board::read(uint32_t address, unsigned size) {
    return locked(*model_, [&](std::unique_lock<std::mutex>& lock) -> uint32_t {
        Model& m = *model_;
        // The wait gives up the mutex, so other threads can still query a halted board while the
        // firmware polls at most about once every 20 ms.
        if (m.halted) {
            // A halted board keeps a polling firmware from spinning the host.
            m.changed.wait_for(lock, std::chrono::milliseconds(20));
            return 0;
        }
        uint32_t value = 0;
        const BlockTable::Block* block = nullptr;
        if (const char* refused = m.access_register(false, address, size, value, block)) {
            m.fault("read", address, size, refused);
            return 0;
        }
        // `blinking` lets this run once, though the firmware may read DHCSR again and again.
        if (address == DHCSR_ADDR && !(value & DHCSR_C_DEBUGEN) && !m.blinking) {
            // The fatal stop without a debugger: its message goes out before it blinks.
            m.release_console();
            deliver_due(m, lock);
            m.blinking = true;
            m.changes.note();
        }
        // `block` cannot be null here, since a successful access has set it.
        if (block->reach & kReadPollsReceiver) {
            Uart& uart = m.uarts[unit(BlockId::UART0, block->registers->block_id())];
            if (uart.polling_idle()) {
                // What the firmware sent goes out before it waits for input; whoever has read it
                // and asks the probe finds the firmware waiting.
                m.waiting_on = &uart;
                m.release_console();
                deliver_due(m, lock);
                m.idle_wait(uart, lock);
            }
        }
        // The value was read before any idle wait, so a byte that ends the wait shows up in the
        // firmware's next poll, not in this answer.
        return value;
    });
}

void Board::write(uint32_t address, uint32_t value, unsigned size) {
    locked(*model_, [&](std::unique_lock<std::mutex>&) {
        Model& m = *model_;
        if (m.halted) return;
        const BlockTable::Block* block = nullptr;
        if (const char* refused = m.access_register(true, address, size, value, block)) {
            m.fault("write", address, size, refused);
        }
        // Counted after a refused write as well, since the fault it raises is also a change that
        // watchers need to see.
        m.changes.note();
    });
}

// Takes the same path as the firmware's read, side effects included: looking at an ADC data
// register clears its DONE. There is no check for a halt, so registers can still be inspected
// afterwards.
bool Board::debug_read(uint32_t address, unsigned size, uint32_t& value) {
    return locked(*model_, [&](std::unique_lock<std::mutex>&) {
        const BlockTable::Block* block = nullptr;
        return model_->access_register(false, address, size, value, block) == nullptr;
    });
}

bool Board::debug_write(uint32_t address, uint32_t value, unsigned size) {
    return locked(*model_, [&](std::unique_lock<std::mutex>&) {
        const BlockTable::Block* block = nullptr;
        return model_->access_register(true, address, size, value, block) == nullptr;
    });
}

// The debugger checks come before the operation is looked at, so without a debugger any request
// ends in a fault or in Debug state, not just SYS_EXIT.
uint32_t Board::semihost(uint32_t operation, uint32_t argument) {
    return locked(*model_, [&](std::unique_lock<std::mutex>&) -> uint32_t {
        Model& m = *model_;
        if (m.halted) return 0;
        if (!m.core.debug_enabled()) {
            // Without a debugger the breakpoint escalates to a fault on the chip.
            m.halt(kFaultStatus, "fault: semihosting call without a debugger");
            return 0;
        }
        if (!m.core.debugger_attached()) {
            // C_DEBUGEN left set by a debugger, and nobody to take the request: Debug state.
            m.core.halt_in_debug_state();
            m.changes.note();
            // Wakes threads sleeping on `changed`, so they can look at the state again now that
            // the core has stopped.
            m.changed.notify_all();
            return 0;
        }
        if (operation != SYS_EXIT) return 0xFFFFFFFFu;
        m.halt(argument == ADP_Stopped_ApplicationExit ? 0 : 1, "");
        return 0;
    });
}

// Works in three steps: copy the engine's callbacks under the mutex, run the one the request needs
// without it, then compose the answer under the mutex again. The copies stay valid even if a
// setter replaces a callback meanwhile.
std::string Board::probe(const std::string& request) {
    std::function<uint64_t()> counter;
    std::function<HeapMark()> heap_reader;
    std::function<StackMark()> stack_reader;
    std::function<void(uint32_t)> raiser;
    {
        std::lock_guard<std::mutex> lock(model_->mutex);
        counter = model_->instruction_counter;
        heap_reader = model_->heap_reader;
        stack_reader = model_->stack_reader;
        raiser = model_->exception_raiser;
    }
    if (request.rfind("fault", 0) == 0) return raise_fault(request, raiser);
    // Read outside the lock: the emulator's readers may wait for its own CPU thread.
    EngineReadings readings;
    if (counter && request == "instructions") readings.instructions = counter();
    if (heap_reader && request == "heap") readings.heap = heap_reader();
    if (stack_reader && request == "stack") readings.stack = stack_reader();
    std::string answer = locked(*model_, [&](std::unique_lock<std::mutex>&) {
        std::string answer = answer_probe(*model_, request, readings);
        if (model_->trace) model_->trace->after_probe();
        // The request may have driven an input, so a firmware thread sleeping in a wait has to
        // check again.
        model_->changed.notify_all();
        return answer;
    });
    if (probe_changes_inputs(request)) model_->changes.note();
    return answer;
}

void Board::console_input(const uint8_t* data, std::size_t length) {
    locked(*model_, [&](std::unique_lock<std::mutex>& lock) {
        Model& m = *model_;
        // Each round takes as much as fits. With 10 places free and 25 bytes to send, 10 go in and
        // the other 15 wait for the queue to drain.
        for (std::size_t i = 0; i < length;) {
            m.console_feeder_waiting = true;
            // Any room lets a call in; once it has filled the queue it waits for the drain.
            m.changed.wait(lock, [&] {
                // The first round needs a single free place; later rounds wait until the queue is
                // down to kConsoleQueueRefill. The feeder thus wakes for a large piece instead of
                // for every byte that leaves.
                return m.halted || m.console_queue.size() <= (i == 0 ? kConsoleQueueLimit - 1 : kConsoleQueueRefill);
            });
            m.console_feeder_waiting = false;
            // Nothing will read the rest once the board has halted, so it is dropped and the
            // caller is not left blocked.
            if (m.halted) return;
            const std::size_t room = kConsoleQueueLimit - m.console_queue.size();
            const std::size_t taken = std::min(room, length - i);
            const uint64_t now = m.clock.now_us();
            for (std::size_t k = i; k < i + taken; ++k) m.console_queue.push_back({data[k], now});
            i += taken;
            m.top_up_console();
            m.changed.notify_all();  // the firmware may be waiting for input
        }
    });
}

void Board::flush_console() {
    locked(*model_, [&](std::unique_lock<std::mutex>&) { model_->release_console(); });
}

void Board::console_input_closed() {
    locked(*model_, [&](std::unique_lock<std::mutex>&) {
        model_->console_closed = true;
        // A firmware thread already waiting for input would otherwise sleep on without noticing
        // that none will come.
        model_->changed.notify_all();
    });
}

void Board::on_console_output(std::function<void(const uint8_t* bytes, std::size_t count)> sink) {
    std::lock_guard<std::mutex> lock(model_->mutex);
    // Each registration makes a new function object behind a shared pointer, so whoever still
    // holds the earlier one can finish calling it after it has been replaced.
    model_->console_sink = std::make_shared<std::function<void(const uint8_t*, std::size_t)>>(std::move(sink));
}

void Board::on_display_change(std::function<void(const std::string& line1, const std::string& line2)> sink) {
    std::lock_guard<std::mutex> lock(model_->mutex);
    model_->display_sink =
        std::make_shared<std::function<void(const std::string&, const std::string&)>>(std::move(sink));
}

void Board::on_pin_change(std::function<void(unsigned pin, bool high)> sink) {
    std::lock_guard<std::mutex> lock(model_->mutex);
    // Until a sink is set, access_register does not note pin changes at all.
    model_->pin_sink = std::make_shared<std::function<void(PinIndex, bool)>>(std::move(sink));
}

// Registering calls nothing, even on a board that has already halted, so an engine also has to ask
// halted().
void Board::on_halt(std::function<void(int status, const std::string& report)> sink) {
    std::lock_guard<std::mutex> lock(model_->mutex);
    model_->halt_sink = std::make_shared<std::function<void(int, const std::string&)>>(std::move(sink));
}

// Goes through `locked`, so notices due from the halt are delivered on the calling thread before
// this returns.
void Board::halt(int status, const std::string& report) {
    locked(*model_, [&](std::unique_lock<std::mutex>&) { model_->halt(status, report); });
}

// The mutex is not recursive: this and the other locking calls must not be made from code that
// already holds it, such as a body passed to `locked`. Sinks run with it released.
bool Board::halted() const {
    std::lock_guard<std::mutex> lock(model_->mutex);
    return model_->halted;
}

int Board::halt_status() const {
    std::lock_guard<std::mutex> lock(model_->mutex);
    return model_->halt_status;
}

std::string Board::halt_report() const {
    std::lock_guard<std::mutex> lock(model_->mutex);
    return model_->halt_report;
}

void Board::set_instruction_counter(std::function<uint64_t()> counter) {
    std::lock_guard<std::mutex> lock(model_->mutex);
    model_->instruction_counter = std::move(counter);
}

void Board::set_stack_reader(std::function<StackMark()> reader) {
    std::lock_guard<std::mutex> lock(model_->mutex);
    model_->stack_reader = std::move(reader);
}

void Board::set_heap_reader(std::function<HeapMark()> reader) {
    std::lock_guard<std::mutex> lock(model_->mutex);
    model_->heap_reader = std::move(reader);
}

std::vector<std::pair<uint32_t, uint32_t>> Board::no_access_ranges() const {
    std::lock_guard<std::mutex> lock(model_->mutex);
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const Core::Range& range : model_->core.no_access_regions()) ranges.emplace_back(range.begin, range.end);
    // The answer is a snapshot; the firmware can reprogram the MPU as soon as the mutex is
    // released.
    return ranges;
}

void Board::debugger_connected() {
    std::lock_guard<std::mutex> lock(model_->mutex);
    model_->core.debugger_connected();
}

bool Board::debug_halted() const {
    std::lock_guard<std::mutex> lock(model_->mutex);
    return model_->core.debug_halted();
}

bool Board::exception_handler_enabled(uint32_t exception) const {
    std::lock_guard<std::mutex> lock(model_->mutex);
    return model_->core.handler_enabled(exception);
}

int Board::exception_priority(uint32_t exception) const {
    std::lock_guard<std::mutex> lock(model_->mutex);
    return model_->core.exception_priority(exception);
}

uint32_t Board::vector_table() const {
    std::lock_guard<std::mutex> lock(model_->mutex);
    return model_->core.vector_table();
}

uint32_t Board::configuration_control() const {
    std::lock_guard<std::mutex> lock(model_->mutex);
    return model_->core.configuration_control();
}

void Board::record_fault(uint32_t cfsr, uint32_t hfsr, uint32_t address) {
    std::lock_guard<std::mutex> lock(model_->mutex);
    model_->core.record_fault(cfsr, hfsr, address);
}

// The raiser is called by probe() without the mutex, so it may use the board's other calls.
void Board::set_exception_raiser(std::function<void(uint32_t exception)> raiser) {
    std::lock_guard<std::mutex> lock(model_->mutex);
    model_->exception_raiser = std::move(raiser);
}

bool Board::memory_faults_enabled() const {
    std::lock_guard<std::mutex> lock(model_->mutex);
    return model_->core.memory_faults_enabled();
}

std::string Board::start_trace(const std::string& path, const std::string& pin_list) {
    std::string bad;
    // The pin list is parsed before the file is opened, because opening with "w" empties an
    // existing file. Both happen before the mutex is taken, so an error leaves the model as it
    // was.
    std::optional<std::vector<PinIndex>> pins = parse_pin_list(pin_list, bad);
    if (!pins) return "no pin '" + bad + "' (pins as the firmware writes them: p5, LED1, USBTX, P1_18)";
    VcdRecording::File file(std::fopen(path.c_str(), "w"), &std::fclose);
    if (!file) return "cannot write " + path + ": " + std::strerror(errno);
    locked(*model_, [&](std::unique_lock<std::mutex>&) {
        begin_trace(*model_, std::move(file), path, std::move(*pins), false);
    });
    return "";
}

std::vector<std::string> Board::end_traces() {
    return locked(*model_, [&](std::unique_lock<std::mutex>&) {
        std::vector<std::string> errors;
        // The loop relies on end_trace removing the recording it is given, and `trace` itself with
        // the last one. A failed file adds its error line but does not keep the others from being
        // ended.
        while (model_->trace) {
            std::string error = end_trace(*model_, model_->trace->recordings().front().get());
            if (!error.empty()) errors.push_back(error);
        }
        // The probe's directory goes once nobody has left a trace in it (rmdir refuses otherwise).
        if (!model_->probe_trace_directory.empty()) rmdir(model_->probe_trace_directory.c_str());
        return errors;
    });
}

// Handed out without the mutex; the reference is good for as long as the board exists.
ChangeCount& Board::changes() { return model_->changes; }

std::optional<uint64_t> Board::catch_up() {
    return locked(*model_, [&](std::unique_lock<std::mutex>&) -> std::optional<uint64_t> {
        Model& m = *model_;
        // Settling first applies matches that have already passed, so the due time asked for next
        // is that of a latch still waiting.
        m.pwm.settle();
        const std::optional<uint64_t> due = m.pwm.latch_due_us();
        if (!due || m.clock.virtual_time()) return std::nullopt;
        const uint64_t now = m.clock.now_us();
        // The comparison keeps the unsigned difference from wrapping: due at 1500 and now 1200
        // gives 300, while now 1600 gives 0, meaning call again at once.
        return *due > now ? *due - now : 0;
    });
}

std::vector<SentByte> Board::take_uart_sent(unsigned uart) {
    std::lock_guard<std::mutex> lock(model_->mutex);
    // An unknown UART number answers with an empty list instead of indexing past the array.
    if (uart >= model_->uarts.size()) return {};
    return model_->uarts[uart].take_sent();
}

}  // namespace sim
