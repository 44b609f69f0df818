#ifndef KESTREVANE_TOOLS_PARSE_COMMAND_LINE_H
#define KESTREVANE_TOOLS_PARSE_COMMAND_LINE_H

// How the project's smaller programs read their command line with CLI11: --help and --version
// on standard output with status 0, anything refused as one line on standard error with
// status 2.

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace kestrevane {

// None when the program goes on; else the status to end with. `check` may throw
// CLI::ValidationError for what the options alone cannot say.
inline std::optional<int> parse_command_line(CLI::App& app, int argc, char** argv,
                                             const std::function<void()>& check = {}) {
    try {
        app.parse(argc, argv);
        if (check) check();
    } catch (const CLI::CallForHelp&) {
        std::printf("%s", app.help().c_str());
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::printf("%s\n", version.what());
        return 0;
    } catch (const CLI::ParseError& refused) {
        const std::string name = app.get_name();
        std::fprintf(stderr, "%s: %s (%s --help shows the usage)\n", name.c_str(), refused.what(), name.c_str());
        return 2;
    }
    return std::nullopt;
}

}  // namespace kestrevane

#endif
