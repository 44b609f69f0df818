/*
 * Runs the interactive session: each line read is answered here (help, exit, quit), sent to the
 * probe when it starts with the probe prefix, or else said to the board. One Conversation lasts
 * the whole session, and completion draws on its listings. A failed request is reported and the
 * loop goes on. A stopped board ends the session with status 1 unless the user takes a fresh
 * virtual one, which is put into the same Conversation.
 */
#include "tools/cli/Repl.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/cli/Completer.h"
#include "tools/cli/Conversation.h"
#include "tools/cli/LineEditor.h"
#include "tools/client/Text.h"
#include "tools/client/WaitAbandon.h"

namespace kestrevane::cli {
namespace {

constexpr const char* kPrompt = "kv> ";

constexpr const char* kHelp =
    "Lines starting with '/' go to the board, and its answer is printed below them:\n"
    "  /DigitalOut/new LED1 led    make an object (the answer is its name)\n"
    "  /led/write 1                call one of its methods\n"
    "  /led                        list its methods; an empty line lists objects and classes\n"
    "A note on standard error explains an answer the board leaves empty (a name it does not\n"
    "know, a method the object does not have, a pin word it reads as NC).\n"
    "On a virtual board, a line starting with '.' asks its probe: .level LED1, .lcd,\n"
    ".voltage p15 1.2, .help lists the requests (docs/probe.md).\n"
    "Keys: Tab completes names, methods and pin words; Up and Down walk the history\n"
    "(~/.kestrevane_history); Ctrl-C drops the line, or gives up waiting for an answer;\n"
    "exit, quit, Ctrl-D, or Ctrl-C on an empty line twice, leaves. The protocol:\n"
    "docs/protocol.md.\n";

std::string history_file() {
    // An unset or empty HOME gives an empty path, not a file in the root directory.
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::string(home) + "/.kestrevane_history" : std::string();
}

// After a fatal stop: true when the user wants a fresh virtual board.
bool fresh_board_wanted(LineEditor& editor) {
    // Asks again on any other word: "yes" is taken, "Yes" is not. End of input or Ctrl-C counts as
    // no.
    for (;;) {
        LineEditor::Input input = editor.read("Start a fresh virtual board? [Y/n] ");
        if (input.got != LineEditor::Got::line) return false;
        if (input.line.empty() || input.line == "y" || input.line == "Y" || input.line == "yes") return true;
        if (input.line == "n" || input.line == "N" || input.line == "no") return false;
    }
}

}  // namespace

int run_repl(const ReplBoard& board) {
    // Ctrl-C while an answer is awaited gives the wait up, not the session; a closed terminal
    // ends the session as Ctrl-D does, so nothing of a virtual board is left behind.
    SignalsKept signals(false);
    // The order of these three matters: the completer is built on the conversation's listings and
    // the editor's callback holds a reference to the completer, so each must outlive the next.
    Conversation conversation(board.connect(), board.force);
    Completer completer(conversation.listings());
    LineEditor editor([&completer](const std::string& line) { return completer.complete(line); }, history_file());
    std::printf("kestrevane on %s: type help for help, Tab completes, Ctrl-D leaves.\n",
                conversation.client().port_name().c_str());
    std::fflush(stdout);

    bool dropped_empty = false;  // the last key was Ctrl-C on an empty line
    for (;;) {
        LineEditor::Input input = editor.read(kPrompt);
        if (input.got == LineEditor::Got::end) break;
        if (input.got == LineEditor::Got::interrupt) {
            std::printf("^C\n");
            // Leaving takes two in a row: the first Ctrl-C on an empty line prints the hint and
            // sets the flag, the second breaks. One that drops typed text clears the flag, so two
            // more are needed after it.
            if (input.dropped_nothing && dropped_empty) break;
            if (input.dropped_nothing) std::printf("(Ctrl-C once more, or Ctrl-D, leaves)\n");
            std::fflush(stdout);
            dropped_empty = input.dropped_nothing;
            continue;
        }
        dropped_empty = false;
        editor.remember(input.line);
        if (input.line == "exit" || input.line == "quit") break;
        if (input.line == "help") {
            std::printf("%s", kHelp);
            std::fflush(stdout);
            continue;
        }
        try {
            // Lives only inside the try block, so it is already gone when a handler below asks
            // about a fresh board or connects to one.
            AbandonableWaits abandonable;
            if (!input.line.empty() && input.line[0] == kProbePrefix) {
                conversation.ask_probe(input.line.substr(1));
            } else {
                conversation.say(input.line);
            }
        } catch (const WaitAbandoned& abandoned) {
            // Only Ctrl-C returns to the prompt; any other signal that ends the wait ends the
            // session too.
            if (abandoned.signal() != SIGINT) return 1;
            std::printf("^C\n");
            std::fprintf(stderr, "kestrevane: the wait for the answer is given up; the board was told nothing, "
                                 "and its answer, if it comes, is dropped\n");
            std::fflush(stdout);
        } catch (const BoardStopped& stopped) {
            // The message can carry text the board sent, hence terminal_safe before it is printed.
            std::fprintf(stderr, "kestrevane: %s\n", terminal_safe(stopped.what()).c_str());
            if (!board.is_virtual || !fresh_board_wanted(editor)) return 1;
            // An exception thrown by this connect is not caught by the handlers beside this one:
            // it leaves run_repl for the caller.
            conversation.replace(board.connect());
            std::printf("A fresh virtual board: nothing of the last one is kept.\n");
            std::fflush(stdout);
        } catch (const ClientError& error) {
            std::fprintf(stderr, "kestrevane: %s\n", terminal_safe(error.what()).c_str());
        }
        // A Ctrl-C that came once the wait was over is not meant for the next line's.
        SignalsKept::forget();
    }
    return 0;
}

}  // namespace kestrevane::cli
