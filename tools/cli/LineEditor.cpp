#include "tools/cli/LineEditor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <termios.h>
#include <unistd.h>

#include <editline/readline.h>

#include "tools/cli/Completer.h"

namespace kestrevane::cli {
namespace {

constexpr int kHistoryKept = 1000;
constexpr int kCtrlC = 3;

// libedit calls back through plain functions; the editor's state lives here meanwhile.
LineEditor::Complete* active_complete = nullptr;
std::vector<std::string> matches;
bool interrupted = false;
bool interrupted_empty = false;

char* next_match(const char*, int state) {
    if (state == 0) std::reverse(matches.begin(), matches.end());
    if (matches.empty()) return nullptr;
    char* match = strdup(matches.back().c_str());
    matches.pop_back();
    return match;
}

char** complete_word(const char* text, int, int end) {
    rl_attempted_completion_over = 1;  // never fall back to file names
    matches.clear();
    if (active_complete == nullptr) return nullptr;
    try {
        matches = (*active_complete)(std::string(rl_line_buffer, static_cast<std::size_t>(end)));
    } catch (const std::exception&) {
        // A board that does not answer now is reported at the next command, not mid-edit.
        return nullptr;
    }
    if (matches.empty()) return nullptr;
    return rl_completion_matches(text, next_match);
}

// Ctrl-C ends the editing of this line; the caller drops it, as a shell does.
int on_ctrl_c(int, int) {
    interrupted = true;
    interrupted_empty = rl_end == 0;
    rl_done = 1;
    return 0;
}

// libedit draws the prompt while the terminal is still in the kernel's line mode and only then
// takes it over; a key typed at a prompt already shown would meet the line discipline instead of
// the editor (an end of input there becomes a NUL byte the editor ignores). Taking the terminal
// first means the prompt only shows once the editor has the keys. Ctrl-C is then a key for the
// editor, not a signal; the terminal gets its signals back when the editor lets it go.
int take_terminal_before_prompt() {
    rl_prep_terminal(0);
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) == 0) {
        settings.c_lflag &= ~static_cast<tcflag_t>(ISIG);
        tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    }
    return 0;
}

}  // namespace

LineEditor::LineEditor(Complete complete, std::string history_file)
    : complete_(std::move(complete)), history_file_(std::move(history_file)) {
    active_complete = &complete_;
    static std::string word_breaks = kWordBreaks;
    rl_completer_word_break_characters = word_breaks.data();
    rl_completion_append_character = '\0';
    rl_attempted_completion_function = complete_word;
    rl_sort_completion_matches = 0;  // the board's order: p5 before p10
    rl_pre_input_hook = take_terminal_before_prompt;
    rl_initialize();
    rl_add_defun("kestrevane-drop-line", on_ctrl_c, kCtrlC);
    stifle_history(kHistoryKept);
    if (!history_file_.empty()) read_history(history_file_.c_str());
}

LineEditor::~LineEditor() { active_complete = nullptr; }

LineEditor::Input LineEditor::read(const std::string& prompt) {
    interrupted = false;
    std::unique_ptr<char, void (*)(void*)> input(readline(prompt.c_str()), std::free);
    if (interrupted) return {Got::interrupt, "", interrupted_empty};
    if (!input) return {Got::end, "", false};
    return {Got::line, input.get(), false};
}

void LineEditor::remember(const std::string& line) {
    if (line.empty()) return;
    add_history(line.c_str());
    if (!history_file_.empty()) write_history(history_file_.c_str());
}

}  // namespace kestrevane::cli
