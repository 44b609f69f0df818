#ifndef KESTREVANE_TOOLS_CLIENT_CLIENT_H
#define KESTREVANE_TOOLS_CLIENT_CLIENT_H

// A connection to a Kestrevane board: a real one on its serial port, or a virtual board run as
// a child process. One command line out, exactly one answer line back; the timeout is the only
// clock, and nothing is guessed with pauses.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tools/client/ClientError.h"
#include "tools/client/Console.h"
#include "tools/client/Transport.h"

namespace kestrevane {

struct ClientOptions {
    std::chrono::duration<double> timeout{2.0};  // for each answer, from the moment its line is sent
    int baud = kConsoleBaud;                    // serial ports only
};

class Client {
public:
    // Connects on the serial device (raw, 8N1, at options.baud), or on socket://HOST:PORT, a
    // serial port on another machine served as raw TCP (ser2net), within the timeout.
    static Client open_port(const std::string& device, const ClientOptions& options = {});
    // Starts the engine program (kestrevane-sim, or kestrevane-emu with an image among the
    // arguments), waits (within the timeout) until its firmware serves commands, and connects
    // to its console.
    static Client start_board(const std::string& engine, const std::vector<std::string>& arguments = {},
                              const ClientOptions& options = {});
    // Connects over any transport. The connect sends a lone line feed: its answer, the full
    // listing, proves the board is there and leaves it as it was.
    Client(std::unique_ptr<Transport> transport, const ClientOptions& options);

    // Sends `line` (without its line feed) and returns the answer (without its line feed).
    // After a line that got no answer in time (NoAnswer, or a wait abandoned), the answers
    // still due are dropped first (a marker line finds the conversation's step), so a late
    // answer is never taken for this line's. Throws ClientError for a line the board cannot
    // take as one command (a line feed in it, or more than kMaxLineLength characters),
    // NoAnswer within the timeout (however much the device sends meanwhile), an answer that is not text or longer than kMaxAnswerLength, and
    // BoardStopped when the board went away or stopped: an unfinished line followed by silence
    // is a fatal stop's message ("board stopped: MESSAGE (...)").
    std::string call(const std::string& line);

    // One request to a virtual board's probe port (docs/probe.md), its answer. ClientError for
    // a board without one (a serial port), or no answer within the timeout.
    std::string probe(const std::string& request);

    // The registered classes, in the board's order (Base last), however many objects exist.
    std::vector<std::string> classes();
    // The objects made by command, newest first: as many as fit in one answer's 255 characters.
    std::vector<std::string> objects();
    // What /NAME lists: an object's methods, or a class's functions. NAME must be a single
    // command word (not empty; no '/', blank, CR or LF), else std::invalid_argument.
    std::vector<std::string> methods(const std::string& name);

    // ClientError when `line` cannot be sent as one command (see call); nothing is sent.
    static void check_line(const std::string& line);

    // The device path or the engine's name, as error messages show it.
    const std::string& port_name() const { return transport_->name(); }

private:
    // A line whose answer only Base gives: "/Base" lists "clear objects".
    static constexpr const char* kMarkerLine = "/Base";
    static constexpr const char* kMarkerAnswer = "clear objects";

    std::string read_answer(HostClock::time_point deadline);
    void resynchronise();
    [[noreturn]] void throw_out_of_step(const std::string& answer) const;
    [[noreturn]] void throw_no_answer() const;
    [[noreturn]] void throw_still_busy() const;
    [[noreturn]] void throw_not_text() const;
    [[noreturn]] void throw_too_long() const;

    std::unique_ptr<Transport> transport_;
    ClientOptions options_;
    std::string received_;  // bytes after the last answer line
    int unanswered_ = 0;    // lines sent whose answers have not been read
    bool marker_sent_ = false;
};

// The serial device to use: `configured` (the --port option or $KESTREVANE_PORT) when it is
// set and not empty, else the only ttyACM* device in `device_directory`. ClientError when
// there is none or there are several (the message names them).
std::string find_port(const char* configured, const std::string& device_directory = "/dev");

}  // namespace kestrevane

#endif
