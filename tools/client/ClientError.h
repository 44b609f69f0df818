#ifndef KESTREVANE_TOOLS_CLIENT_CLIENTERROR_H
#define KESTREVANE_TOOLS_CLIENT_CLIENTERROR_H

#include <stdexcept>
#include <string>
#include <utility>

namespace kestrevane {

// Anything that keeps a command from getting its answer; what() is one line for the user.
class ClientError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No answer within the time-out: the board may still be busy with the line, and its answer
// may come later (the next call drops it).
class NoAnswer : public ClientError {
public:
    using ClientError::ClientError;
};

// The far end went away in the middle of an answer: a virtual board's process ended (after a
// fatal stop its last words are the stop message), a serial device was unplugged, or a board
// left a message without a line end and said nothing more (a fatal stop without a debugger).
// With a message, what() is "board stopped: MESSAGE (how it ended)".
class BoardStopped : public ClientError {
public:
    BoardStopped(const std::string& what, std::string sent) : ClientError(what), sent_(std::move(sent)) {}
    // What the board sent after its last complete answer line.
    const std::string& sent() const { return sent_; }

private:
    std::string sent_;
};

}  // namespace kestrevane

#endif
