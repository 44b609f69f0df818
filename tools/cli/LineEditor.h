#ifndef KESTREVANE_TOOLS_CLI_LINEEDITOR_H
#define KESTREVANE_TOOLS_CLI_LINEEDITOR_H

#include <functional>
#include <string>
#include <vector>

namespace kestrevane::cli {

// The terminal's line editor (libedit) as a shell has it: history, Tab completion, and Ctrl-C
// as a key that drops the line being typed instead of a signal that ends the program.
// One editor at a time: libedit keeps its state in globals.
class LineEditor {
public:
    // The words that complete the last word of the text before the cursor.
    using Complete = std::function<std::vector<std::string>(const std::string& line)>;

    // History is read from `history_file` and each remembered line is written back at once,
    // so every way out keeps it; an empty path keeps none.
    LineEditor(Complete complete, std::string history_file);
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    enum class Got { line, interrupt, end };
    struct Input {
        Got got;
        std::string line;      // Got::line
        bool dropped_nothing;  // Got::interrupt: the line was already empty
    };
    Input read(const std::string& prompt);

    void remember(const std::string& line);

private:
    Complete complete_;
    std::string history_file_;
};

}  // namespace kestrevane::cli

#endif
