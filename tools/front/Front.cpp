#include "tools/front/Front.h"

#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "tools/front/ConsoleEnd.h"
#include "tools/front/DisplayEcho.h"
#include "tools/front/Options.h"
#include "tools/front/PinEcho.h"
#include "tools/front/PtyLink.h"
#include "tools/front/write_all.h"

// LeakSanitizer's check, present only in sanitized builds: a weak reference is null elsewhere.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace front {
namespace {

// Long enough for a serial tool to read a fatal stop's message, short enough for nobody reading.
constexpr std::chrono::milliseconds kDrainLimit{2000};

struct Ending {
    std::string program;
    std::string probe_path;  // the probe's socket, removed at the end; empty when none
    std::string pty_link;    // --pty PATH's link, removed at the end; empty when none
    sim::Board* board;
    ConsoleEnd* console;
    DisplayEcho* echo;  // null when the display is not shown
};

// Ends the process once, whichever thread sees the board halt first. _exit, not exit: the
// firmware's thread may still be inside the board, which static destructors would pull away.
[[noreturn]] void finish(const Ending& ending, int status, const std::string& report) {
    static std::once_flag once;
    std::call_once(once, [&] {
        // A board halts with its console's bytes handed over; one ended from outside may still
        // hold some the firmware sent since it last waited.
        ending.board->flush_console();
        ending.console->end_line_on_terminal();
        ending.console->drain(kDrainLimit);
        for (const std::string& error : ending.board->end_traces()) {
            write_all(STDERR_FILENO, ending.program + ": trace: " + error + "\n");
        }
        if (ending.echo != nullptr) {
            ending.echo->flush();
        }
        if (!report.empty()) {
            write_all(STDERR_FILENO, ending.program + ": " + report + "\n");
        }
        if (!ending.probe_path.empty()) {
            unlink(ending.probe_path.c_str());
        }
        if (!ending.pty_link.empty()) {
            remove_pty_link(ending.pty_link, ending.console->device());
        }
        // _exit skips the sanitizer's leak check at exit; a leak found here ends the process
        // with the sanitizer's own status.
        if (__lsan_do_leak_check != nullptr) {
            __lsan_do_leak_check();
        }
        _exit(status);
    });
    for (;;) {
        pause();  // another thread is ending the process
    }
}

// The signals that end a board from outside (Ctrl-C on its terminal, kill): blocked in every
// thread, so that one thread takes them and the end still removes the link and the socket.
sigset_t ending_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&signals, signal);
    }
    return signals;
}

void end_on_signals(const Ending& ending) {
    std::thread([&ending] {
        const sigset_t signals = ending_signals();
        int taken = 0;
        while (sigwait(&signals, &taken) != 0) {
        }
        finish(ending, 128 + taken, strsignal(taken));
    }).detach();
}

}  // namespace

int main(int argc, char** argv, const Engine& engine) {
    const std::string& program = engine.command_line.program;
    const ParsedOptions parsed =
        parse_options(std::vector<std::string>(argv + 1, argv + argc), engine.command_line);
    if (!parsed.error.empty()) {
        write_all(STDERR_FILENO, program + ": " + parsed.error + " (" + program + " --help lists the options)\n");
        return 2;
    }
    if (!parsed.answer.empty()) {
        write_all(STDOUT_FILENO, parsed.answer);
        return 0;
    }
    const Options& options = parsed.options;
    if (engine.prepare != nullptr) {
        const std::string error = engine.prepare(options.positional);
        if (!error.empty()) {
            write_all(STDERR_FILENO, program + ": " + error + "\n");
            return 2;
        }
    }

    std::signal(SIGPIPE, SIG_IGN);  // a reader that has gone away must not stop the board
    const sigset_t signals = ending_signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before any thread starts
    std::string error;
    const std::unique_ptr<ConsoleEnd> console =
        options.pty ? ConsoleEnd::open_pty(error) : ConsoleEnd::open_stdio();
    if (console && !options.pty_link.empty()) {
        error = make_pty_link(options.pty_link, console->device());
    }
    if (!console || !error.empty()) {
        write_all(STDERR_FILENO, program + ": " + error + "\n");
        return 1;
    }
    if (!options.pty_link.empty()) {
        write_all(STDERR_FILENO, "console: " + options.pty_link + " -> " + console->device() + "\n");
    } else if (!console->device().empty()) {
        write_all(STDERR_FILENO, "console: " + console->device() + "\n");
    }

    sim::Board& board = engine.board();
    board.configure(sim::BoardOptions{options.virtual_clock, options.debugger_attached, options.display,
                                      options.flow_control});
    if (!options.trace_path.empty()) {
        error = board.start_trace(options.trace_path, options.trace_pins);
        if (!error.empty()) {
            write_all(STDERR_FILENO, program + ": --trace: " + error + "\n");
            remove_pty_link(options.pty_link, console->device());
            return 2;
        }
    }
    // First, while nothing else runs yet, so a refused path ends the process plainly.
    std::unique_ptr<sim::ProbeServer> probe;
    if (!options.probe_path.empty()) {
        try {
            probe = std::make_unique<sim::ProbeServer>(board, options.probe_path);
        } catch (const std::system_error& refused) {
            write_all(STDERR_FILENO, program + ": " + refused.what() + "\n");
            remove_pty_link(options.pty_link, console->device());
            return 1;
        }
    }

    // Everything below lives until finish() ends the process: this function never returns.
    std::unique_ptr<DisplayEcho> echo;
    if (options.show_lcd || isatty(STDERR_FILENO)) {
        echo = std::make_unique<DisplayEcho>(STDERR_FILENO);
    }
    const Ending ending{program, options.probe_path, options.pty_link, &board, console.get(), echo.get()};
    end_on_signals(ending);
    ConsoleEnd* const console_end = console.get();
    board.on_console_output(
        [console_end](const uint8_t* bytes, std::size_t count) { console_end->write(bytes, count); });
    if (echo) {
        DisplayEcho* const shown = echo.get();
        board.on_display_change(
            [shown](const std::string& line1, const std::string& line2) { shown->show(line1, line2); });
    }
    if (options.show_pins || isatty(STDERR_FILENO)) {
        board.on_pin_change([](unsigned pin, bool high) { write_all(STDERR_FILENO, pin_echo_line(pin, high)); });
    }
    board.on_halt([&ending](int status, const std::string& report) {
        // The firmware's own stop has its message on the console, without a line end; this says
        // what it was beside it.
        const bool fatal_stop = report.empty() && status != 0;
        finish(ending, status, fatal_stop ? "board stopped (status " + std::to_string(status) + ")" : report);
    });
    if (board.halted()) {
        finish(ending, board.halt_status(), board.halt_report());
    }
    console->start_feed(board);

    const int failure = engine.run(board, options);
    finish(ending, board.halted() ? board.halt_status() : failure, "");
}

}  // namespace front
