/*
 * Turns the program's arguments into an Options value, with CLI11 doing the parsing and the checks
 * on single values. parse_options() binds most options to fields, which app.parse() fills;
 * afterwards it derives the board and the mode from the flags and subcommands given, and refuses
 * mixes the parser lets through. Help and version come back as text in `answer`, and refused input
 * leaves as a UsageError.
 */
#include "tools/cli/Options.h"

#include <CLI/CLI.hpp>

#include "tools/version.h"

namespace kestrevane::cli {
namespace {

constexpr const char* kFooter =
    "A LINE is sent as it stands and its answer printed on a line of its own; a LINE that\n"
    "starts with '-' goes after \"--\". The board: --port DEV, else $KESTREVANE_PORT, else the\n"
    "only /dev/ttyACM*. --sim and --emu start a virtual board instead (docs/protocol.md).\n";

// Each option as a person types it: its name and what follows it, nothing of CLI11's own
// notation (the empty default of "--emu{}", lists of excluded options).
class PlainFormatter : public CLI::Formatter {
public:
    std::string make_option_name(const CLI::Option* option, bool positional) const override {
        std::string name = CLI::Formatter::make_option_name(option, positional);
        // "--emu{}" becomes "--emu"; a name without a brace stays whole, since find() then gives
        // npos.
        return name.substr(0, name.find('{'));
    }
    std::string make_option_opts(const CLI::Option* option) const override {
        const std::string& type = option->get_type_name();
        // A type in brackets joins the name directly, as in "--emu[=IMAGE]"; others follow after a
        // blank, as in "--port DEV".
        return type.empty() || type[0] == '[' ? type : " " + type;
    }
};

// A number above zero, refused in words.
std::function<std::string(const std::string&)> positive(const std::string& what) {
    // CLI11 takes an empty string from a check as accepted and any other text as the refusal.
    return [what](const std::string& text) {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // `what` also selects the rule: only the exact text "whole number" brings the digits-only
        // test, which refuses "1e3" and "9600.5" for --baud. Rewording it in the call would lose
        // that test.
        const bool whole = what != "whole number" || text.find_first_not_of("0123456789") == std::string::npos;
        return !text.empty() && *end == '\0' && value > 0 && whole ? std::string()
                                                                    : "wants a " + what + " above 0, not \"" + text + "\"";
    };
}

// 1 to 65535, refused in words.
std::string tcp_port(const std::string& text) {
    char* end = nullptr;
    const long port = std::strtol(text.c_str(), &end, 10);
    // strtol() would also take " 80" and "+80"; the digit test refuses them. A number too large
    // for a long comes back as the largest one and fails the upper bound.
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    return digits && *end == '\0' && port >= 1 && port <= 65535 ? std::string()
                                                                 : "wants a TCP port from 1 to 65535, not \"" + text + "\"";
}

UsageError usage_error(const std::string& why) { return UsageError(why + " (kestrevane --help shows the usage)"); }

}  // namespace

Options parse_options(const std::vector<std::string>& arguments) {
    Options options;
    CLI::App app("Drive a Kestrevane board: send command lines, run a script, or work interactively.",
                 "kestrevane");
    app.set_help_flag("-h,--help", "this text");
    app.set_version_flag("--version", std::string("kestrevane ") + kVersion, "the program's version");
    app.footer(kFooter);
    app.formatter(std::make_shared<PlainFormatter>());
    // Has to follow the line above, or the width would be set on the formatter being replaced.
    app.get_formatter()->column_width(24);
    // Subcommands copy this setting when they are added, so it has to come before
    // add_subcommand().
    app.fallthrough();  // the options may follow "repl" and "run FILE" too

    CLI::Option* port = app.add_option("--port", options.port,
                                       "the board's serial device, or socket://HOST:PORT for a\n"
                                       "port on another machine (raw TCP, as ser2net serves it)")
                            ->type_name("DEV");
    app.add_option("--baud", options.client.baud, "the serial port's rate (default 115200)")
        ->type_name("N")
        ->check(positive("whole number"));
    // The check runs before the function, so only a number above zero becomes the timeout.
    app.add_option_function<double>(
           "--timeout",
           [&options](double seconds) { options.client.timeout = std::chrono::duration<double>(seconds); },
           "seconds to wait for each answer (default 2)")
        ->type_name("S")
        ->check(positive("number"));
    CLI::Option* sim = app.add_flag("--sim", "a virtual board: the firmware compiled for this machine");
    // Only "--emu=IMAGE" names an image: a word after "--emu" is a LINE, whatever it looks like.
    CLI::Option* emu = app.add_flag("--emu{}", options.image,
                                    "the firmware image in the CPU emulator: the one built\n"
                                    "beside this tool, or --emu=IMAGE")
                           ->type_name("[=IMAGE]");
    sim->excludes(emu);
    port->excludes(sim)->excludes(emu);

    app.add_flag("--force", options.force,
                 "send a line that would stop the board (a pin without the\n"
                 "class's signal) instead of holding it back");
    app.add_option("--http", options.http_port, "view: the page's port on 127.0.0.1 (default: a free one)")
        ->type_name("PORT")
        ->check(tcp_port);

    app.add_option("LINE", options.lines, "command lines, each answered on a line of its own")->type_name("");
    CLI::App* repl = app.add_subcommand("repl", "interactive: line editing, history, Tab completion");
    CLI::App* run = app.add_subcommand("run", "run FILE: the lines of a script; '#' starts a comment,\n"
                                              ".wait MS pauses, .REQUEST asks the probe");
    run->add_option("FILE", options.script, "the script")->required();
    run->add_flag("--strict", options.strict, "run: the first note ends the run with status 1 (for CI)");
    CLI::App* view = app.add_subcommand("view", "a live page of the board in the browser (docs/view.md)");
    // Plain LINEs need no subcommand, hence the lower bound of 0; the modes exclude each other,
    // hence the upper bound of 1.
    app.require_subcommand(0, 1);

    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());  // CLI11 reads from the back
    try {
        // Help and version arrive as exceptions derived from ParseError, so their handlers must
        // stand before the general one, which would turn them into usage errors.
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        options.answer = app.help();
        return options;
    } catch (const CLI::CallForVersion& version) {
        options.answer = std::string(version.what()) + "\n";
        return options;
    } catch (const CLI::ParseError& refused) {
        throw usage_error(refused.what());
    }

    // count() decides and not `image`, which may stay empty under --emu. With neither flag the
    // board stays a port.
    if (sim->count() > 0) options.board = BoardKind::sim;
    if (emu->count() > 0) options.board = BoardKind::emu;
    if (repl->parsed() || run->parsed() || view->parsed()) {
        const char* mode = repl->parsed() ? "repl" : run->parsed() ? "run" : "view";
        // Because of the fallthrough, a word the subcommand does not take ends up as a LINE, so
        // "repl /p5" is refused here.
        if (!options.lines.empty()) throw usage_error(std::string(mode) + " takes no LINE");
        options.mode = repl->parsed() ? Mode::repl : run->parsed() ? Mode::script : Mode::view;
    } else if (options.lines.empty()) {
        throw usage_error("nothing to send: give a LINE, repl, run FILE or view");
    }
    // tcp_port() refuses 0, so a value other than 0 means that --http was given.
    if (options.http_port != 0 && options.mode != Mode::view) throw usage_error("--http belongs to view");
    return options;
}

}  // namespace kestrevane::cli
