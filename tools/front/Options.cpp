/*
 * Turns the arguments into plain values with CLI11, printing nothing and leaving the process
 * running. The shared options and --gdb are registered first, then the engine's positional
 * argument, each bound to a field of the result, which parsing fills in place. Rules that span two
 * options or depend on the engine are checked after parsing. An outcome other than plain success
 * lands in the result's error or answer, and the caller must look at both before using the
 * options, which may be only partly filled.
 */
#include "tools/front/Options.h"

#include <algorithm>

#include <CLI/CLI.hpp>

#include "tools/version.h"

namespace front {
namespace {

constexpr const char* kFooter =
    "Standard error shows the display and the pins without asking when it is a terminal.\n"
    "The board ends when its console input ends (Ctrl-D on a terminal) with status 0, or at a\n"
    "fatal stop with the firmware's status (1). The probe's requests: docs/probe.md, or the\n"
    "request 'help' on the probe port.\n";

// An option's choice of words, refused with the words it takes.
std::function<std::string(const std::string&)> one_of(std::string first, std::string second) {
    // CLI11 takes an empty string as acceptance and other text as the reason for refusal: "fast"
    // for --clock gives "takes real or virtual, not 'fast'". The words are captured by value
    // because the check runs long after this function has returned.
    return [first, second](const std::string& value) {
        return value == first || value == second ? std::string()
                                                 : "takes " + first + " or " + second + ", not '" + value + "'";
    };
}

void add_shared_options(CLI::App& app, Options& options) {
    // PATH is optional, so an empty pty_link can't tell a bare --pty from none at all;
    // parse_options counts the option to set pty.
    app.add_option("--pty", options.pty_link,
                   "console on a pseudo-terminal (its path goes to standard\n"
                   "error); with PATH, a link at PATH leads to it")
        ->expected(0, 1)
        ->type_name("[PATH]");
    app.add_option("--probe", options.probe_path, "probe port on the Unix socket PATH")->type_name("PATH");
    // The field is a bool but the option takes a word, so a callback converts it. The check runs
    // first, so a word other than "virtual" that gets here is "real".
    app.add_option_function<std::string>(
           "--clock", [&options](const std::string& clock) { options.virtual_clock = clock == "virtual"; },
           "real: the microsecond count follows the host's clock\n"
           "(default); virtual: it advances deterministically")
        ->type_name("real|virtual")
        ->check(one_of("real", "virtual"));
    // This field and display start out true, and their flags clear them; the callback runs only
    // when the flag is given.
    app.add_flag_callback(
        "--no-debugger", [&options] { options.debugger_attached = false; },
        "a fatal stop blinks the LEDs instead of ending");
    app.add_flag_callback(
        "--no-display", [&options] { options.display = false; },
        "a bare module: no display on p28/p27, and no pull-ups\n"
        "on its lines but the chip's own");
    app.add_flag("--flow-control", options.flow_control,
                 "the console's input waits for room in the receive FIFO\n"
                 "(for benchmarks and pipelined runs); without it, on the\n"
                 "virtual clock, bytes come at the wire's pace and a full\n"
                 "FIFO loses them, as on a board (the real clock always\n"
                 "waits for room)");
    app.add_flag("--show-lcd", options.show_lcd, "the display's lines on standard error");
    app.add_flag("--show-pins", options.show_pins, "the LEDs' and driven pins' changes on standard error");
    app.add_option("--trace", options.trace_path,
                   "record the pins on the wire from reset until the end into\n"
                   "FILE.vcd (a logic analyser's view: docs/traces.md)")
        ->type_name("FILE.vcd");
    app.add_option("--trace-pins", options.trace_pins,
                   "the pins --trace records, e.g. p5,p6,p7,p27,p28,USBTX\n"
                   "(default: every pin that leaves its reset state, and\n"
                   "USBTX, USBRX)")
        ->type_name("LIST");
}

// Shown only by the engine that serves gdb; the other is told whose option it is.
void add_gdb_option(CLI::App& app, Options& options, bool serves_gdb) {
    // Registered for both engines, so that one without a gdb server recognises the option and
    // parse_options can refuse it by name. An empty group hides it from that engine's help.
    app.add_option("--gdb", options.gdb_port,
                   "serve gdb's remote protocol on 127.0.0.1:PORT (0: a free port, shown on\n"
                   "standard error); gdb's connection stops the CPU")
        ->type_name("PORT")
        ->check(CLI::Range(0, 65535))
        ->group(serves_gdb ? "Options" : "");
}

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& arguments, const CommandLine& line) {
    ParsedOptions parsed;
    Options& options = parsed.options;
    CLI::App app("A virtual Kestrevane board: its console is standard input and output.", line.program);
    app.set_help_flag("-h,--help", "this text");
    app.set_version_flag("--version", line.program + " " + kestrevane::kVersion, "the program's version");
    app.footer(kFooter);
    app.get_formatter()->column_width(24);
    add_shared_options(app, options);
    add_gdb_option(app, options, line.serves_gdb);
    // Has to follow the registrations above, since it reaches only options that already exist:
    // "--clock real --clock virtual" then means virtual instead of being an error. The positional
    // argument is added afterwards and keeps its own policy.
    for (CLI::Option* option : app.get_options()) {
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);  // the last of a repeated option holds
    }
    if (!line.positional_help.empty()) {
        app.add_option(line.positional_help, options.positional, line.positional_text)->required()->expected(1);
    }
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    // CLI11 reports help, version and refusals alike by throwing. The first two exceptions derive
    // from ParseError, so their handlers must stand before its own, or --help would come back as
    // an error.
    try {
        app.parse(reversed);
        options.pty = app.count("--pty") > 0;
        // Both checks need the final values, as the options may come in any order. A gdb_port of 0
        // or more means --gdb was given, because the range check lets no negative number replace
        // the default of -1.
        if (!options.trace_pins.empty() && options.trace_path.empty()) {
            parsed.error = "option '--trace-pins' chooses the pins of --trace FILE.vcd, which is missing";
        } else if (options.gdb_port >= 0 && !line.serves_gdb) {
            parsed.error = "option '--gdb' is kestrevane-emu's: it debugs the ARM image";
        }
    } catch (const CLI::CallForHelp&) {
        parsed.answer = app.help();
    } catch (const CLI::CallForVersion& version) {
        parsed.answer = std::string(version.what()) + "\n";
    } catch (const CLI::ParseError& refused) {
        parsed.error = refused.what();
    }
    return parsed;
}

}  // namespace front
