#include "tools/front/Front.h"

#include <csignal>
#include <memory>
#include <mutex>
#include <system_error>
#include <unistd.h>

#include "tools/front/ConsoleEnd.h"
#include "tools/front/DisplayEcho.h"
#include "tools/front/Options.h"
#include "tools/front/write_all.h"

// LeakSanitizer's check, present only in sanitized builds: a weak reference is null elsewhere.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace front {
namespace {

struct Ending {
    std::string program;
    std::string probe_path;  // the probe's socket, removed at the end; empty when none
    DisplayEcho* echo;  // null when the display is not shown
};

// Ends the process once, whichever thread sees the board halt first. _exit, not exit: the
// firmware's thread may still be inside the board, which static destructors would pull away.
[[noreturn]] void finish(const Ending& ending, int status, const std::string& report) {
    static std::once_flag once;
    std::call_once(once, [&] {
        // The console's bytes are already out: the sink writes each one as it comes.
        if (ending.echo != nullptr) {
            ending.echo->flush();
        }
        if (!report.empty()) {
            write_all(STDERR_FILENO, ending.program + ": " + report + "\n");
        }
        if (!ending.probe_path.empty()) {
            unlink(ending.probe_path.c_str());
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

}  // namespace

int main(int argc, char** argv, const Engine& engine) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParsedOptions parsed = parse_options(arguments, !engine.positional_help.empty());
    if (!parsed.error.empty()) {
        write_all(STDERR_FILENO, engine.name + ": " + parsed.error + "\nTry '" + engine.name +
                                     " --help'.\n");
        return 2;
    }
    const Options& options = parsed.options;
    if (options.help) {
        write_all(STDOUT_FILENO, usage(engine.name, engine.positional_help, engine.serves_gdb));
        return 0;
    }
    if (options.gdb_port >= 0 && !engine.serves_gdb) {
        write_all(STDERR_FILENO, engine.name + ": option '--gdb' is kestrevane-emu's: it debugs the ARM image\nTry '" +
                                     engine.name + " --help'.\n");
        return 2;
    }

    std::signal(SIGPIPE, SIG_IGN);  // a reader that has gone away must not stop the board
    std::string error;
    const std::unique_ptr<ConsoleEnd> console =
        options.pty ? ConsoleEnd::open_pty(error) : ConsoleEnd::open_stdio();
    if (!console) {
        write_all(STDERR_FILENO, engine.name + ": " + error + "\n");
        return 1;
    }
    if (!console->device().empty()) {
        write_all(STDERR_FILENO, "console: " + console->device() + "\n");
    }

    sim::Board& board = engine.board();
    board.configure(sim::BoardOptions{options.virtual_clock, options.debugger_attached});
    // First, while nothing else runs yet, so a refused path ends the process plainly.
    std::unique_ptr<sim::ProbeServer> probe;
    if (!options.probe_path.empty()) {
        try {
            probe = std::make_unique<sim::ProbeServer>(board, options.probe_path);
        } catch (const std::system_error& refused) {
            write_all(STDERR_FILENO, engine.name + ": " + refused.what() + "\n");
            return 1;
        }
    }

    // Everything below lives until finish() ends the process: this function never returns.
    std::unique_ptr<DisplayEcho> echo;
    if (options.show_lcd || isatty(STDERR_FILENO)) {
        echo = std::make_unique<DisplayEcho>(STDERR_FILENO);
    }
    const Ending ending{engine.name, options.probe_path, echo.get()};
    ConsoleEnd* const console_end = console.get();
    board.on_console_output([console_end](uint8_t byte) { console_end->write_byte(byte); });
    if (echo) {
        DisplayEcho* const shown = echo.get();
        board.on_display_change(
            [shown](const std::string& line1, const std::string& line2) { shown->show(line1, line2); });
    }
    board.on_halt([&ending](int status, const std::string& report) { finish(ending, status, report); });
    if (board.halted()) {
        finish(ending, board.halt_status(), board.halt_report());
    }
    console->start_feed(board);

    const int failure = engine.run(board, options);
    finish(ending, board.halted() ? board.halt_status() : failure, "");
}

}  // namespace front
