#include "tools/cli/LineEditor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <termios.h>
#include <unistd.h>

#include <editline/readline.h>

#include "tools/cli/Completer.h"
#include "tools/cli/MatchList.h"

namespace kestrevane::cli {
namespace {

constexpr int kHistoryKept = 1000;
constexpr int kCtrlC = 3;
constexpr int kScreenWidthUnknown = 80;

// libedit calls back through plain functions; the editor's state lives here meanwhile.
LineEditor::Complete* active_complete = nullptr;
// The line, and the cursor in it, as the last Tab with several matches left it: a Tab there
// again lists them.
std::string undecided_line;
bool interrupted = false;
bool interrupted_empty = false;

std::string line_with_cursor(const std::string& line, std::size_t cursor) {
    return line + '\0' + std::to_string(cursor);
}

// What libedit's completion puts in place of the word, as the one match: libedit only inserts
// it. Given several matches it would list them itself, sorted as text (p10 before p5).
char** replace_word_with(const std::string& word) {
    auto** completion = static_cast<char**>(std::calloc(3, sizeof(char*)));
    if (completion == nullptr) return nullptr;
    completion[0] = strdup(word.c_str());
    completion[1] = strdup(word.c_str());
    return completion;
}

// The matches below the line in the board's order, then the prompt and the line again. The
// editor has the terminal raw: each row ends in a carriage return of its own.
void show_matches(const std::vector<std::string>& matches) {
    int rows = 0;
    int columns = 0;
    rl_get_screen_size(&rows, &columns);
    std::string list = "\r\n";
    for (char c : match_list(matches, columns > 0 ? columns : kScreenWidthUnknown)) {
        list += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    std::fputs(list.c_str(), rl_outstream);
    rl_forced_update_display();
}

char** complete_word(const char* text, int start, int end) {
    rl_attempted_completion_over = 1;  // never fall back to file names
    if (active_complete == nullptr) return nullptr;
    std::vector<std::string> matches;
    try {
        matches = (*active_complete)(std::string(rl_line_buffer, static_cast<std::size_t>(end)));
    } catch (const std::exception&) {
        // A board that does not answer now is reported at the next command, not mid-edit.
        return nullptr;
    }
    const std::string line(rl_line_buffer, static_cast<std::size_t>(rl_end));
    const std::string word = text;
    const std::string shared = common_start(matches);
    if (matches.size() < 2) {
        undecided_line.clear();
        return matches.empty() ? nullptr : replace_word_with(shared);
    }
    const auto word_start = static_cast<std::size_t>(start);
    if (shared.size() <= word.size()) {
        // Nothing to put in: the first Tab rings the bell, the next lists. Having drawn the line
        // anew, libedit is given nothing to do.
        const std::string here = line_with_cursor(line, static_cast<std::size_t>(rl_point));
        const bool again = here == undecided_line;
        undecided_line = here;
        if (!again) return replace_word_with(word);
        show_matches(matches);
        return nullptr;
    }
    const std::string completed = line.substr(0, word_start) + shared + line.substr(static_cast<std::size_t>(end));
    undecided_line = line_with_cursor(completed, word_start + shared.size());
    return replace_word_with(shared);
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
