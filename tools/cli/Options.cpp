#include "tools/cli/Options.h"

#include <cstdlib>

namespace kestrevane::cli {

const char* const kUsage =
    "usage: kestrevane [--port DEV] [--baud N] [--timeout S] [--sim | --emu [IMAGE]] LINE...\n"
    "       kestrevane [options] repl\n"
    "       kestrevane [options] run FILE\n";

namespace {

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool is_image(const std::string& argument) { return ends_with(argument, ".elf") || ends_with(argument, ".bin"); }

double positive_number(const std::string& option, const std::string& text) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value > 0)) throw UsageError(option + " wants a positive number, not \"" + text + "\"");
    return value;
}

}  // namespace

Options parse_options(const std::vector<std::string>& arguments) {
    Options options;
    std::vector<std::string> positional;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw UsageError(argument + " wants a value");
            return arguments[++i];
        };
        if (options_ended || argument.rfind("--", 0) != 0) {
            positional.push_back(argument);
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "--port") {
            options.port = value();
        } else if (argument == "--baud") {
            options.client.baud = static_cast<int>(positive_number(argument, value()));
        } else if (argument == "--timeout") {
            options.client.timeout = std::chrono::duration<double>(positive_number(argument, value()));
        } else if (argument == "--sim") {
            options.board = BoardKind::sim;
        } else if (argument == "--emu") {
            options.board = BoardKind::emu;
            if (i + 1 < arguments.size() && is_image(arguments[i + 1])) options.image = arguments[++i];
        } else if (argument.rfind("--emu=", 0) == 0) {
            options.board = BoardKind::emu;
            options.image = argument.substr(6);
        } else {
            throw UsageError("unknown option " + argument);
        }
    }
    if (options.board != BoardKind::port && !options.port.empty()) {
        throw UsageError("--port and a virtual board (--sim, --emu) exclude each other");
    }
    if (!positional.empty() && positional[0] == "repl") {
        if (positional.size() != 1) throw UsageError("repl takes no lines");
        options.mode = Mode::repl;
    } else if (!positional.empty() && positional[0] == "run") {
        if (positional.size() != 2) throw UsageError("run takes one FILE");
        options.mode = Mode::script;
        options.script = positional[1];
    } else if (positional.empty()) {
        throw UsageError("nothing to send");
    } else {
        options.lines = positional;
    }
    return options;
}

}  // namespace kestrevane::cli
