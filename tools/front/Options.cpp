#include "tools/front/Options.h"

#include <cstdlib>

namespace front {

ParsedOptions parse_options(const std::vector<std::string>& arguments, bool takes_positional) {
    ParsedOptions parsed;
    Options& options = parsed.options;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool is_option = !options_ended && argument.size() > 1 && argument[0] == '-';
        if (!is_option) {
            if (!takes_positional) {
                parsed.error = "unexpected argument '" + argument + "'";
                return parsed;
            }
            options.positional.push_back(argument);
            continue;
        }
        // Options with a value take it from the next argument or after '='.
        std::string name = argument;
        std::string value;
        bool has_value = false;
        const std::size_t equals = argument.find('=');
        if (equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
            has_value = true;
        }
        auto take_value = [&]() {
            if (has_value) {
                return true;
            }
            if (i + 1 >= arguments.size()) {
                parsed.error = "option '" + name + "' needs a value";
                return false;
            }
            value = arguments[++i];
            return true;
        };
        auto refuse_value = [&]() {
            if (has_value) {
                parsed.error = "option '" + name + "' takes no value";
            }
            return !has_value;
        };

        if (name == "--") {
            options_ended = refuse_value();
        } else if (name == "--help" || name == "-h") {
            options.help = refuse_value();
        } else if (name == "--pty") {
            options.pty = refuse_value();
        } else if (name == "--no-debugger") {
            options.debugger_attached = !refuse_value();
        } else if (name == "--show-lcd") {
            options.show_lcd = refuse_value();
        } else if (name == "--probe") {
            if (take_value()) {
                if (value.empty()) {
                    parsed.error = "option '--probe' needs a path";
                }
                options.probe_path = value;
            }
        } else if (name == "--gdb") {
            if (take_value()) {
                char* end = nullptr;
                const long port = std::strtol(value.c_str(), &end, 10);
                if (value.empty() || *end != '\0' || port < 0 || port > 65535) {
                    parsed.error = "option '--gdb' takes a TCP port from 0 to 65535, not '" + value + "'";
                }
                options.gdb_port = static_cast<int>(port);
            }
        } else if (name == "--clock") {
            if (take_value()) {
                if (value == "real" || value == "virtual") {
                    options.virtual_clock = value == "virtual";
                } else {
                    parsed.error = "option '--clock' takes 'real' or 'virtual', not '" + value + "'";
                }
            }
        } else {
            parsed.error = "unknown option '" + name + "'";
        }
        if (!parsed.error.empty()) {
            return parsed;
        }
    }
    return parsed;
}

std::string usage(const std::string& program, const std::string& positional_help, bool serves_gdb) {
    std::string text = "usage: " + program + " [options]";
    if (!positional_help.empty()) {
        text += " " + positional_help;
    }
    text +=
        "\n"
        "A virtual Kestrevane board: its console is standard input and output.\n"
        "\n"
        "  --pty              console on a pseudo-terminal instead; its path goes to standard error\n"
        "  --probe PATH       probe port on the Unix socket PATH\n"
        "  --clock real|virtual\n"
        "                     microsecond count from the host's clock (default) or advancing\n"
        "                     deterministically, as tests want\n"
        "  --no-debugger      no debugger attached: a fatal stop blinks the LEDs instead of ending\n"
        "  --show-lcd         show the display's lines on standard error (the default when it is\n"
        "                     a terminal)\n"
        + std::string(serves_gdb ? "  --gdb PORT         serve gdb's remote protocol on 127.0.0.1:PORT (0: a free port,\n"
                                   "                     shown on standard error); gdb's connection stops the CPU\n"
                                 : "") +
        "  --help             this text\n"
        "\n"
        "The board ends when its console input ends (Ctrl-D on a terminal) with status 0, or at\n"
        "a fatal stop with the firmware's status.\n";
    return text;
}

}  // namespace front
