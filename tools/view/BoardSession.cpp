/*
 * Keeps one board running or reachable and serialises the threads that use it. Console lines go
 * through client_ under console_mutex_, and probe requests go through process_, which points into
 * the same client, under probe_mutex_. What the page is told sits under state_mutex_, held briefly
 * so that a status request does not wait for a slow board. Where locks nest, the order is console,
 * probe, state; another order could deadlock.
 */
#include "tools/view/BoardSession.h"

#include "tools/view/ProbeInputs.h"

namespace kestrevane::view {
namespace {

constexpr const char* kPrefix = "kestrevane: ";
constexpr char kProbePrefix = '.';  // a line for the probe, as in the REPL

}  // namespace

BoardSession::BoardSession(BoardTarget target) : target_(std::move(target)) { start(); }

// Members are destroyed in reverse order of declaration, so notes_ goes before the client it was
// made on.
BoardSession::~BoardSession() = default;

// Replaces client_ and notes_, so after construction the caller must hold console_mutex_; for a
// virtual board it needs probe_mutex_ too, because process_ is written.
void BoardSession::start() {
    if (!watchable()) {
        client_ = std::make_unique<Client>(Client::open_port(target_.port, target_.client));
        if (target_.notes) notes_ = target_.notes(*client_);
        return;
    }
    auto wait = std::chrono::duration_cast<HostClock::duration>(target_.client.timeout);
    auto process = std::make_unique<BoardProcess>(target_.engine, target_.arguments, wait);
    process->wait_until_serving(HostClock::now() + wait);
    // Known to the probe only once the client holds it: a client that fails to connect ends it.
    BoardProcess* started = process.get();
    client_ = std::make_unique<Client>(std::move(process), target_.client);
    if (target_.notes) notes_ = target_.notes(*client_);
    process_ = started;
}

// The three texts change under one lock, so status() cannot pair a new state with an old report.
void BoardSession::set_state(const std::string& state, const std::string& message, const std::string& report) {
    std::lock_guard<std::mutex> lock(state_mutex_);
    state_ = state;
    message_ = message;
    report_ = report;
}

ConsoleReply BoardSession::console(const std::string& line) {
    // Handled before console_mutex_ is taken, so the probe can be asked while a console command is
    // still waiting for its answer. The dot is cut off: ".pwm" asks for "pwm".
    if (!line.empty() && line[0] == kProbePrefix) return probe_line(line.substr(1));
    std::lock_guard<std::mutex> lock(console_mutex_);
    if (!client_ && watchable()) {
        return {ConsoleReply::Kind::error, kPrefix + std::string("the board has stopped; Restart starts a fresh one"), ""};
    }
    if (!client_) {
        // A real board's port may be back (plugged in again, or reset): each line tries it.
        try {
            // A virtual board has returned above, so this opens a port and leaves process_ alone;
            // that is why probe_mutex_ is not needed here.
            start();
            set_state("running", "", "");
        } catch (const ClientError& error) {
            return {ConsoleReply::Kind::error, kPrefix + std::string(error.what()) + " (the port is not back yet)", ""};
        }
    }
    try {
        Client::check_line(line);
        // Asked before the line is sent, as the REPL asks: about the board the line meets.
        std::string note = notes_ ? notes_->before(line) : std::string();
        std::string answer = client_->call(line);
        // Locked after the call has returned, so pages can read the status and the pin notes while
        // the board works on the line.
        std::lock_guard<std::mutex> state(state_mutex_);
        owners_.note(line, answer);
        return {ConsoleReply::Kind::answer, answer, note};
    } catch (const BoardStopped& stopped) {
        std::string report = kPrefix + std::string(stopped.what());
        // The client is dropped here, so further lines get the "has stopped" message until
        // restart() makes a new one.
        drop_board();
        set_state("stopped", stopped.sent(), report);
        return {ConsoleReply::Kind::stopped, report, ""};
    } catch (const NoAnswer& silence) {
        // Silence alone does not end the session: client_ and the state stay as they are, and the
        // next line goes to the same board.
        return {ConsoleReply::Kind::error, kPrefix + std::string(silence.what()), ""};
    } catch (const ClientError& error) {
        std::string report = kPrefix + std::string(error.what());
        // A real board's port that fails (unplugged: an I/O error) is opened afresh at the
        // next line rather than failing every line after.
        if (!watchable() && client_) {
            drop_board();
            set_state("stopped", "", report);
            return {ConsoleReply::Kind::stopped, report, ""};
        }
        return {ConsoleReply::Kind::error, report, ""};
    }
}

// Taking probe_mutex_ waits for a probe request in progress, which is using the process that
// client_ owns. The pointer is cleared and the notes go first, since both depend on the client.
void BoardSession::drop_board() {
    std::lock_guard<std::mutex> probe(probe_mutex_);
    process_ = nullptr;
    notes_.reset();
    client_.reset();
}

ConsoleReply BoardSession::probe_line(const std::string& request) {
    if (!watchable()) {
        return {ConsoleReply::Kind::error,
                kPrefix + target_.port + " has no probe: only a virtual board (--sim, --emu) has one", ""};
    }
    std::optional<std::string> answer = probe(request);
    if (!answer) return {ConsoleReply::Kind::error, kPrefix + std::string("no probe answer: the board has stopped"), ""};
    return {ConsoleReply::Kind::answer, *answer, ""};
}

std::optional<std::string> BoardSession::probe(const std::string& request) {
    // Held through the whole request, so the board cannot be replaced while process_ is in use.
    std::lock_guard<std::mutex> lock(probe_mutex_);
    if (process_ == nullptr) return std::nullopt;
    auto wait = std::chrono::duration_cast<HostClock::duration>(target_.client.timeout);
    try {
        return process_->probe(request, HostClock::now() + wait);
    } catch (const ClientError&) {
        return std::nullopt;  // the board has gone; the console learns why
    }
}

// The path is a copy and may name a board that has ended by the time the caller uses it.
std::string BoardSession::probe_path() {
    std::lock_guard<std::mutex> lock(probe_mutex_);
    return process_ == nullptr ? "" : process_->probe_path();
}

void BoardSession::input(const std::string& request, const std::string& pin, const std::string& shown) {
    std::optional<std::string> answer = probe(request);
    if (!answer) throw InputError("the board does not answer");
    // Any answer other than "ok" is taken as the board's refusal and passed on as the error text.
    // outside_ is changed after this check, so the page does not show an input the board did not
    // accept.
    if (*answer != "ok") throw InputError(*answer);
    std::lock_guard<std::mutex> lock(state_mutex_);
    if (pin.empty()) return;
    if (shown.empty()) outside_.erase(pin);
    else outside_[pin] = shown;
}

void BoardSession::restart() {
    // Waits for the console line in progress. Both locks are then held until the new board is up,
    // so lines and probe requests arriving meanwhile meet the new board.
    std::lock_guard<std::mutex> console(console_mutex_);
    std::lock_guard<std::mutex> probe(probe_mutex_);
    process_ = nullptr;
    notes_.reset();
    client_.reset();  // ends the old board
    {
        std::lock_guard<std::mutex> state(state_mutex_);
        // Counted before the start and even if it fails, so the watcher can tell that the traffic
        // it has kept belongs to an earlier board.
        ++generation_;
        owners_.clear();
        outside_.clear();
    }
    try {
        start();
        set_state("running", "", "");
    } catch (const ClientError& error) {
        // The failure is recorded for status() and also thrown on, so both the page's state and
        // the caller learn of it.
        set_state("failed", "", kPrefix + std::string(error.what()));
        throw;
    }
}

nlohmann::json BoardSession::status() const {
    std::lock_guard<std::mutex> lock(state_mutex_);
    // "build/kestrevane-sim" is shown as "kestrevane-sim". Without a slash, rfind gives npos, and
    // npos + 1 wraps to 0, so the whole name is kept.
    std::string board = watchable() ? target_.engine.substr(target_.engine.rfind('/') + 1) : target_.port;
    return {{"board", board},     {"watchable", watchable()}, {"state", state_},
            {"message", message_}, {"report", report_},        {"generation", generation_}};
}

nlohmann::json BoardSession::pin_notes() const {
    std::lock_guard<std::mutex> lock(state_mutex_);
    return {{"owners", owners_.owners()}, {"outside", outside_}};
}

}  // namespace kestrevane::view
