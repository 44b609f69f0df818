#ifndef KESTREVANE_SIM_BOARD_H
#define KESTREVANE_SIM_BOARD_H

// The virtual board: the LPC1768's peripherals at register level and the parts wired to the
// board around it. Both engines drive it: kestrevane-sim through the register seam,
// kestrevane-emu through the CPU emulator's memory callbacks. Every public member is
// thread-safe: the firmware runs on one thread, the console feed and the probe on others.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sim {

class ChangeCount;

struct BoardOptions {
    bool virtual_clock = true;      // false: the microsecond count follows the host's monotonic clock
    bool debugger_attached = true;  // DHCSR.C_DEBUGEN: the fatal stop's semihosting exit is taken
    bool display = true;            // the display module on I2C2 (p28, p27), with its pull-ups
    // The console's far end waits for room in UART0's receive FIFO (a fiction, for benchmarks
    // and pipelined runs); otherwise, on the virtual clock, its bytes come at the wire's pace
    // and a full FIFO loses them.
    bool flow_control = false;
};

// The firmware's heap as an engine reads it from the image: the program break and the bytes in
// use above the heap's start, or why it cannot be read.
struct HeapMark {
    uint32_t break_address = 0;
    uint32_t bytes_in_use = 0;
    std::string error;  // empty when the figures hold
};

// The firmware's stack as an engine reads it from the image's RAM: the deepest use since reset
// (the painted words that no longer hold the paint) and the size of its region, or why not.
struct StackMark {
    uint32_t deepest = 0;
    uint32_t size = 0;
    std::string error;  // empty when the figures hold
};

// A byte a UART sent, with the baud rate it left at.
struct SentByte {
    uint8_t value;
    uint32_t baud;
};

class Board {
public:
    explicit Board(BoardOptions options = {});
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Changes the options of a board that already exists (the native engine's board is made
    // by the firmware's static constructors, before the command line has been read).
    void configure(BoardOptions options);

    // --- the firmware's side -------------------------------------------------------------
    // Register access of `size` bytes (1, 2 or 4). An address or register the model does not
    // hold halts the board with a report (address, size, read or write). A read of an empty
    // UART receiver that the firmware keeps polling may block briefly until a byte arrives.
    uint32_t read(uint32_t address, unsigned size);
    void write(uint32_t address, uint32_t value, unsigned size);
    // A debugger's access (kestrevane-emu's gdb server): a register the model does not hold
    // answers false instead of halting the board, and a read never waits for the console.
    bool debug_read(uint32_t address, unsigned size, uint32_t& value);
    bool debug_write(uint32_t address, uint32_t value, unsigned size);
    // A semihosting request (BKPT 0xAB): operation in R0, argument in R1, result for R0.
    // SYS_EXIT (0x18) halts the board, as debuggers map it: reason ADP_Stopped_ApplicationExit
    // (0x20026) with status 0, any other reason (the firmware sends ADP_Stopped_RunTimeErrorUnknown,
    // 0x20023, for a non-zero status) with status 1. Other operations answer 0xFFFFFFFF.
    uint32_t semihost(uint32_t operation, uint32_t argument);

    // --- the outside world ---------------------------------------------------------------
    // One probe request (the text contract of the probe port), one answer line without '\n'.
    std::string probe(const std::string& request);

    // Bytes typed on the host's end of the console (UART0). On the virtual clock they go down
    // the wire one character time after another (at UART0's rate) from when they were typed,
    // and one that finds the receive FIFO full is lost with LSR.OE, as on the chip; with
    // `flow_control`, and on the real clock (which a host the system may stop cannot pace as
    // a chip reads), they wait until the FIFO has room instead. Blocks while 4 KiB wait to go. Bytes reach
    // the FIFO only while P0.3 carries RXD0, as on the chip; before it first does they wait.
    void console_input(const uint8_t* data, std::size_t length);
    // The host's end of the console has closed: once the firmware waits for input that will
    // never come, the board halts with status 0.
    void console_input_closed();

    // Called with the bytes UART0 sends while P0.2 carries TXD0, in order (on the firmware's
    // thread). They come in batches: at the latest when the firmware next waits (polls an
    // empty receiver, or reads a timer), when 4 KiB have gathered, before any other notice,
    // and before the halt.
    void on_console_output(std::function<void(const uint8_t* bytes, std::size_t count)> sink);
    // Hands the console's sink at once what UART0 has sent since the last batch (on the
    // calling thread): for an engine that ends the process while the firmware runs.
    void flush_console();
    // Called whenever the display's two visible lines change.
    void on_display_change(std::function<void(const std::string& line1, const std::string& line2)> sink);
    // Called when a pin the firmware drives as a GPIO output changes its level, and when it
    // starts to drive it; `pin` is 32 * port + bit.
    void on_pin_change(std::function<void(unsigned pin, bool high)> sink);
    // Called once when the board halts: the firmware's exit status (semihosting exit, or 0 when
    // the console input ended), or a non-zero status with a one-line report for a fault.
    // Returns normally; the engine decides how to stop (exit the process, stop the CPU).
    void on_halt(std::function<void(int status, const std::string& report)> sink);
    // Halts the board from outside (an engine's own fault: bad instruction, unmapped access).
    void halt(int status, const std::string& report);
    bool halted() const;
    int halt_status() const;
    // The report of the halt, empty when there is none (kept for a board that halted before
    // anyone listened, e.g. during the native engine's static constructors).
    std::string halt_report() const;

    // Instruction counter for the probe's `instructions` (kestrevane-emu); unset: "error: not counted".
    void set_instruction_counter(std::function<uint64_t()> counter);
    // Heap reader for the probe's `heap` (kestrevane-emu); unset: "error: not measured".
    void set_heap_reader(std::function<HeapMark()> reader);
    // Stack reader for the probe's `stack` (kestrevane-emu); unset: "error: not measured".
    void set_stack_reader(std::function<StackMark()> reader);

    // The MPU as the CPU obeys it (kestrevane-emu): the address ranges [first, second) that no
    // access may touch now, and whether SHCSR enables the MemManage fault (else such a fault
    // escalates to HardFault).
    std::vector<std::pair<uint32_t, uint32_t>> no_access_ranges() const;
    bool memory_faults_enabled() const;
    // A debugger has connected (kestrevane-emu --gdb): DHCSR.C_DEBUGEN is set from now until the
    // engine starts again, also after the debugger has left.
    void debugger_connected();
    // The core stopped in Debug state: a BKPT (the fatal stop's semihosting exit) with
    // C_DEBUGEN set and no debug host to take it. The engine stops running the firmware.
    bool debug_halted() const;
    // Whether an exception (lpc1768::EXCEPTION_*) reaches its own handler or escalates to
    // HardFault, as SHCSR has it now.
    bool exception_handler_enabled(uint32_t exception) const;
    // What the CPU reads of the system control block as it takes an exception (kestrevane-emu):
    // the exception's group priority (lower is more urgent; NMI -2, HardFault -1), the vector
    // table's address (VTOR), CCR; and the fault status it records (CFSR and HFSR bits, the
    // address into MMFAR or BFAR where CFSR marks it valid).
    int exception_priority(uint32_t exception) const;
    uint32_t vector_table() const;
    uint32_t configuration_control() const;
    void record_fault(uint32_t cfsr, uint32_t hfsr, uint32_t address);
    // Raises a CPU exception for the probe's `fault hard|bus|usage|nmi` (kestrevane-emu);
    // unset: "error: no CPU to fault". Called from the probe's thread.
    void set_exception_raiser(std::function<void(uint32_t exception)> raiser);

    // Records the pins' levels on the wire into a VCD file at `path` (written when the
    // recording ends) from now until end_traces. `pin_list`: pin words as the firmware writes
    // them, separated by commas; empty for every pin that leaves its reset state and the
    // console's two. Answers an error line, or empty.
    std::string start_trace(const std::string& path, const std::string& pin_list);
    // Ends every recording, the probe's too, and writes their files (an engine ending); the
    // error lines of those that could not be written. The probe's trace directory goes too
    // when no file is left in it.
    std::vector<std::string> end_traces();

    // What UART n (0..3) has sent since the last take, each byte with its baud rate: the same
    // record the probe's `uart N sent` takes.
    std::vector<SentByte> take_uart_sent(unsigned uart);

    // Moves on whenever what the probe shows may have changed (a register written, the halt,
    // a probe request that drives an input); the probe's `changed` request waits on it.
    ChangeCount& changes();
    // Brings up to now what changes with time alone (PWM values latched for the next MR0
    // match), moving the change count if anything did. On the real clock, the microseconds
    // until the next such change, which a watcher must not sleep past; none on the virtual
    // clock, which moves only with the board's own accesses and requests, and those catch up.
    std::optional<uint64_t> catch_up();

    // What the board holds. Only the model's own files see inside (sim/BoardModel.h).
    struct Model;

private:
    std::unique_ptr<Model> model_;
};

// The probe port: a Unix socket at `path`, one request line in, one answer line out, served on
// its own thread until destroyed.
class ProbeServer {
public:
    ProbeServer(Board& board, const std::string& path);
    ~ProbeServer();
    ProbeServer(const ProbeServer&) = delete;
    ProbeServer& operator=(const ProbeServer&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim

#endif
