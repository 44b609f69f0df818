#ifndef KESTREVANE_TOOLS_VIEW_BOARDSESSION_H
#define KESTREVANE_TOOLS_VIEW_BOARDSESSION_H

// The board behind the page: its console, its probe (a virtual board only), and a fresh
// board on request. Every member may be called from any thread.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/client/BoardProcess.h"
#include "tools/client/Client.h"
#include "tools/view/ObjectPins.h"

namespace kestrevane::view {

// What the page's console adds below an answer, as the REPL does: a note on what the board
// left silent. Made afresh for each board's client, and asked before each line is sent.
class ConsoleNotes {
public:
    virtual ~ConsoleNotes() = default;
    // The note on `line`, or "". May ask the board (ClientError as Client::call).
    virtual std::string before(const std::string& line) = 0;
};
using MakeNotes = std::function<std::unique_ptr<ConsoleNotes>(Client& client)>;

// Which board to run or reach.
struct BoardTarget {
    std::string engine;                  // a virtual board's engine; empty for a real board
    std::vector<std::string> arguments;  // after the engine (the emulator's image)
    std::string port;                    // a real board's serial device
    ClientOptions client;
    MakeNotes notes;  // none when empty
};

struct ConsoleReply {
    enum class Kind { answer, error, stopped };
    Kind kind;
    std::string text;  // the answer line, or the message the REPL would print
    std::string note;  // the REPL's note on the line, or ""
};

class BoardSession {
public:
    // Starts the virtual board, or opens the real one's port; ClientError when it cannot.
    explicit BoardSession(BoardTarget target);
    ~BoardSession();
    BoardSession(const BoardSession&) = delete;
    BoardSession& operator=(const BoardSession&) = delete;

    // A virtual board, whose pins the probe can watch.
    bool watchable() const { return !target_.engine.empty(); }

    // One command line, framed as the REPL frames it; a line that starts with '.' is a probe
    // request, as in the REPL. A real board whose port failed is opened again at the next line.
    ConsoleReply console(const std::string& line);

    // One probe request; no value without an answer (a real board, or one that has gone).
    std::optional<std::string> probe(const std::string& request);
    // The probe's socket of the board now running; empty for a real board or none.
    std::string probe_path();

    // An outside input through the probe (drive, voltage, UART text). `pin` and `shown` say
    // what the page shows on that pin from now on (nothing when `shown` is empty). InputError
    // when the board refuses it or cannot be reached.
    void input(const std::string& request, const std::string& pin, const std::string& shown);

    // Ends the board and starts a fresh one. ClientError when the fresh one cannot start.
    void restart();

    // {"board", "watchable", "state": running|stopped|failed, "message", "report", "generation"}
    nlohmann::json status() const;
    // {"owners": {pin: object}, "outside": {pin: shown}}
    nlohmann::json pin_notes() const;

private:
    void start();
    void drop_board();  // with console_mutex_ held
    ConsoleReply probe_line(const std::string& request);
    void set_state(const std::string& state, const std::string& message, const std::string& report);

    const BoardTarget target_;
    std::mutex console_mutex_;  // taken before probe_mutex_ where both are needed
    std::unique_ptr<Client> client_;
    std::unique_ptr<ConsoleNotes> notes_;  // on client_; gone before it

    std::mutex probe_mutex_;  // one probe request at a time; also held to replace the board
    BoardProcess* process_ = nullptr;  // owned by client_; null for a real board or none

    mutable std::mutex state_mutex_;
    std::string state_ = "running";
    std::string message_;  // the board's last words, after a stop
    std::string report_;   // the line the REPL prints about it
    unsigned generation_ = 0;
    ObjectPins owners_;
    std::map<std::string, std::string> outside_;
};

}  // namespace kestrevane::view

#endif
