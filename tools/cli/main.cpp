// kestrevane: drive a Kestrevane board from the command line.

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/cli/Connect.h"
#include "tools/cli/Conversation.h"
#include "tools/cli/Listings.h"
#include "tools/cli/Notes.h"
#include "tools/cli/Options.h"
#include "tools/cli/Repl.h"
#include "tools/cli/Script.h"
#include "tools/client/FdIo.h"
#include "tools/client/Text.h"
#include "tools/client/WaitAbandon.h"
#include "tools/view/run_view.h"

using namespace kestrevane;
using namespace kestrevane::cli;

namespace {

// A word that names a file such as an image, given where a LINE goes ("--emu /x.elf" is a bare
// --emu and a line): the board gets it as a command, which is seldom what was meant.
bool looks_like_image(const std::string& line) {
    auto ends_with = [&line](const std::string& end) {
        return line.size() > end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
    };
    return line.find(' ') == std::string::npos && (ends_with(".elf") || ends_with(".bin"));
}

int send_lines(Conversation conversation, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        conversation.say(line);
        if (looks_like_image(line)) {
            conversation.note("\"" + line + "\" looks like a firmware image but is sent as a command line; an image is "
                              "given as --emu=" + line);
        }
    }
    return 0;
}

std::vector<ScriptLine> load_script(const std::string& file) {
    std::ifstream input(file);
    if (!input) throw ClientError("cannot read " + file);
    std::vector<ScriptLine> commands = read_script(input);
    for (const ScriptLine& command : commands) {
        const std::string where = file + ":" + std::to_string(command.number) + ": ";
        if (command.kind == ScriptLine::Kind::wait && command.wait_ms < 0) {
            throw ClientError(where + ".wait wants a whole number of milliseconds (at most a day): \"" + command.text + "\"");
        }
        try {
            Client::check_line(command.text);
        } catch (const ClientError& error) {
            throw ClientError(where + error.what());
        }
    }
    return commands;
}

// A pause that Ctrl-C ends as it ends a wait for an answer.
void pause(int milliseconds) {
    wait_readable(nullptr, 0, HostClock::now() + std::chrono::milliseconds(milliseconds));
}

int run_script(Conversation conversation, const Options& options, const std::vector<ScriptLine>& commands) {
    for (const ScriptLine& command : commands) {
        const std::string where = options.script + ":" + std::to_string(command.number) + ": ";
        try {
            switch (command.kind) {
                case ScriptLine::Kind::wait:
                    pause(command.wait_ms);
                    break;
                case ScriptLine::Kind::probe:
                    conversation.ask_probe(command.text);
                    break;
                case ScriptLine::Kind::command:
                    if (conversation.say(command.text, where) && options.strict) return 1;
                    break;
            }
        } catch (const WaitAbandoned&) {
            throw;
        } catch (const ClientError& error) {
            throw ClientError(where + error.what());
        }
    }
    return 0;
}

// The page's console gets the REPL's notes.
class PageNotes : public view::ConsoleNotes {
public:
    explicit PageNotes(Client& client) : listings_(client) {}
    std::string before(const std::string& line) override {
        std::string note = notes_.on(line);
        listings_.sent(line);
        return note;
    }

private:
    Listings listings_;
    Notes notes_{listings_};
};

int view_board(const Options& options) {
    view::BoardTarget target;
    target.client = options.client;
    target.notes = [](Client& client) { return std::make_unique<PageNotes>(client); };
    if (options.board == BoardKind::port) {
        target.port = port_device(options);
    } else {
        EngineCommand command = engine_command(options);
        target.engine = command.engine;
        target.arguments = command.arguments;
    }
    return view::run_view(target, options.http_port);
}

}  // namespace

int main(int argc, char** argv) {
    // A board process that ends while a line is on its way is reported, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        Options options = parse_options(std::vector<std::string>(argv + 1, argv + argc));
        if (!options.answer.empty()) {
            std::printf("%s", options.answer.c_str());
            return 0;
        }
        // Everything that can be refused is refused before the board is touched.
        for (const std::string& line : options.lines) Client::check_line(line);
        std::vector<ScriptLine> script;
        if (options.mode == Mode::script) script = load_script(options.script);

        if (options.mode == Mode::repl) {
            return run_repl({[&options] { return connect(options); }, options.board != BoardKind::port, options.force});
        }
        if (options.mode == Mode::view) return view_board(options);
        // Ctrl-C, a closed terminal or a kill ends the run at its next wait, with the board's
        // process and folder gone as on any other way out.
        SignalsKept signals(true);
        AbandonableWaits abandonable;
        if (options.mode == Mode::script) return run_script(Conversation(connect(options), options.force), options, script);
        return send_lines(Conversation(connect(options), options.force), options.lines);
    } catch (const WaitAbandoned& abandoned) {
        std::fprintf(stderr, "kestrevane: %s\n", abandoned.what());
        return 128 + abandoned.signal();
    } catch (const UsageError& error) {
        std::fprintf(stderr, "kestrevane: %s\n", terminal_safe(error.what()).c_str());
        return 2;
    } catch (const ClientError& error) {
        std::fprintf(stderr, "kestrevane: %s\n", terminal_safe(error.what()).c_str());
    }
    return 1;
}
