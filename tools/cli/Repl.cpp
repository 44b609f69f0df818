#include "tools/cli/Repl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <editline/readline.h>

#include "tools/cli/Completer.h"

namespace kestrevane::cli {
namespace {

constexpr int kHistoryKept = 1000;

// libedit calls back through plain functions; the session's completer lives here meanwhile.
Completer* active_completer = nullptr;
std::vector<std::string> matches;

char* next_match(const char*, int state) {
    if (state == 0) std::reverse(matches.begin(), matches.end());
    if (matches.empty()) return nullptr;
    char* match = strdup(matches.back().c_str());
    matches.pop_back();
    return match;
}

char** complete_word(const char* text, int start, int) {
    rl_attempted_completion_over = 1;  // never fall back to file names
    matches.clear();
    if (start != 0 || active_completer == nullptr) return nullptr;
    try {
        matches = active_completer->complete(text);
    } catch (const std::exception&) {
        // A board that does not answer now is reported at the next command, not mid-edit.
        return nullptr;
    }
    if (matches.empty()) return nullptr;
    return rl_completion_matches(text, next_match);
}

// libedit draws the prompt while the terminal is still in the kernel's line mode and only then
// takes it over; a key typed at a prompt already shown would meet the line discipline instead of
// the editor (an end of input there becomes a NUL byte the editor ignores). Taking the terminal
// first means the prompt only shows once the editor has the keys.
int take_terminal_before_prompt() {
    rl_prep_terminal(0);
    return 0;
}

std::string history_file() {
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::string(home) + "/.kestrevane_history" : std::string();
}

}  // namespace

int run_repl(Client& client) {
    Completer completer(client);
    active_completer = &completer;
    // Only blanks end a word: "/led/wri" is completed as a whole.
    static char word_breaks[] = " ";
    rl_completer_word_break_characters = word_breaks;
    rl_completion_append_character = '\0';
    rl_attempted_completion_function = complete_word;
    rl_pre_input_hook = take_terminal_before_prompt;
    std::string history = history_file();
    stifle_history(kHistoryKept);
    if (!history.empty()) read_history(history.c_str());

    int status = 0;
    for (;;) {
        std::unique_ptr<char, void (*)(void*)> input(readline("kv> "), std::free);
        if (!input) break;
        std::string line = input.get();
        if (!line.empty()) add_history(line.c_str());
        completer.sent(line);
        try {
            std::string answer = client.call(line);
            std::printf("%s\n", answer.c_str());
            std::fflush(stdout);
        } catch (const BoardStopped& stopped) {
            std::fprintf(stderr, "kestrevane: %s\n", stopped.what());
            status = 1;
            break;
        } catch (const ClientError& error) {
            std::fprintf(stderr, "kestrevane: %s\n", error.what());
        }
    }
    if (!history.empty()) write_history(history.c_str());
    active_completer = nullptr;
    return status;
}

}  // namespace kestrevane::cli
