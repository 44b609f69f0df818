#ifndef KESTREVANE_TOOLS_CLIENT_WAITABANDON_H
#define KESTREVANE_TOOLS_CLIENT_WAITABANDON_H

// A signal at the terminal (Ctrl-C, or the terminal closing) while the client waits gives up
// the wait, not the program: the caller decides what follows, and a virtual board's process
// and folder are ended and removed as on any other way out. The board is told nothing; the
// client drops its late answer (Client::call).

#include "tools/client/ClientError.h"

namespace kestrevane {

class WaitAbandoned : public ClientError {
public:
    explicit WaitAbandoned(int signal);
    int signal() const { return signal_; }

private:
    int signal_;
};

// While one lives, SIGINT and SIGHUP (and SIGTERM when asked) no longer end the program;
// each is kept until a wait of the client meets it (see AbandonableWaits). Only one at a time.
class SignalsKept {
public:
    explicit SignalsKept(bool terminate_too);
    ~SignalsKept();
    SignalsKept(const SignalsKept&) = delete;
    SignalsKept& operator=(const SignalsKept&) = delete;

    // Forgets the signals that came so far.
    static void forget();
};

// While one lives, a kept signal makes the client's waits throw WaitAbandoned, the one that is
// in progress and every later one.
class AbandonableWaits {
public:
    AbandonableWaits();
    ~AbandonableWaits();
    AbandonableWaits(const AbandonableWaits&) = delete;
    AbandonableWaits& operator=(const AbandonableWaits&) = delete;
};

// While one lives, no wait is abandoned: what must be awaited whatever comes (a board's end,
// so that nothing of it is left behind).
class UnabandonableWaits {
public:
    UnabandonableWaits();
    ~UnabandonableWaits();
    UnabandonableWaits(const UnabandonableWaits&) = delete;
    UnabandonableWaits& operator=(const UnabandonableWaits&) = delete;
};

// For the transports' waits: the descriptor that is readable once a kept signal came, or -1
// while waits are not to be abandoned.
int abandon_descriptor();
// Called when abandon_descriptor() is readable: the signal that came, as WaitAbandoned.
[[noreturn]] void throw_abandoned();

}  // namespace kestrevane

#endif
