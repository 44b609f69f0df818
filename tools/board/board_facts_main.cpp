// kv-board-facts: the board description (chip/board.h) in the host languages that cannot
// include it. `kv-board-facts python` prints the Python package's board_facts.py.

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "tools/board/python_module.h"
#include "tools/version.h"

int main(int argc, char** argv) {
    CLI::App app{"The board description (pin words, pin functions, blocks, the pins each class takes) "
                 "printed for a host language.",
                 "kv-board-facts"};
    app.set_version_flag("--version", std::string("kv-board-facts ") + kestrevane::kVersion);
    std::string language;
    app.add_option("language", language, "the language to print: python")
        ->required()
        ->check(CLI::IsMember({"python"}));
    CLI11_PARSE(app, argc, argv);
    std::fputs(kestrevane::board::python_module().c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
