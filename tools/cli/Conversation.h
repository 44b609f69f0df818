#ifndef KESTREVANE_TOOLS_CLI_CONVERSATION_H
#define KESTREVANE_TOOLS_CLI_CONVERSATION_H

#include <string>

#include "tools/cli/Listings.h"
#include "tools/cli/Notes.h"
#include "tools/client/Client.h"

namespace kestrevane::cli {

// A line not sent because it would stop the board; what() says why and how to send it anyway.
class LineHeldBack : public ClientError {
public:
    using ClientError::ClientError;
};

// The tool's talk with one board, in every mode: each line's answer on standard output, and
// after it, on standard error, a note on what the board left silent.
class Conversation {
public:
    // With `force`, a line that would stop the board is sent all the same (after its note).
    explicit Conversation(Client client, bool force = false) : client_(std::move(client)), force_(force) {}

    // Sends `line`, prints its answer and any note (after `where`, e.g. "setup.kv:3: ", when
    // the line comes from a file); true when a note was printed. ClientError as Client::call,
    // and LineHeldBack, unsent, for a line that would stop the board (unless forced).
    bool say(const std::string& line, const std::string& where = "");

    // Prints a note of the tool's own, as say prints the notes on a line.
    static void note(const std::string& text, const std::string& where = "");

    // Asks the virtual board's probe and prints its answer; a request given as its word alone
    // that wants more ("level") is answered here with its usage, as ClientError. ClientError
    // as Client::probe.
    void ask_probe(const std::string& request);

    // Talks to `fresh` from now on (a new board: nothing of the old one's listings holds).
    void replace(Client fresh);

    Client& client() { return client_; }
    Listings& listings() { return listings_; }

private:
    void ask_probe_as_typed(const std::string& request);

    Client client_;
    bool force_;
    Listings listings_{client_};
    Notes notes_{listings_};
};

}  // namespace kestrevane::cli

#endif
