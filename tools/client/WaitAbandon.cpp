#include "tools/client/WaitAbandon.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace kestrevane {
namespace {

// The handler's only work: the signal's number into a pipe that the waits watch. Written and
// read as one byte each; the pipe is non-blocking, so a flood of signals loses none but the
// surplus.
int signal_pipe[2] = {-1, -1};
int abandoning = 0;  // AbandonableWaits alive
int holding = 0;     // UnabandonableWaits alive

struct sigaction previous[3];
constexpr int kKept[3] = {SIGINT, SIGHUP, SIGTERM};
int kept_count = 0;

void on_signal(int signal) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    ssize_t put = write(signal_pipe[1], &byte, 1);
    (void)put;
    errno = saved;
}

std::string described(int signal) {
    if (signal == SIGINT) return "interrupted (Ctrl-C)";
    if (signal == SIGHUP) return "the terminal was closed";
    return std::string("ended by ") + strsignal(signal);
}

}  // namespace

WaitAbandoned::WaitAbandoned(int signal) : ClientError(described(signal)), signal_(signal) {}

SignalsKept::SignalsKept(bool terminate_too) {
    if (signal_pipe[0] < 0 && pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    kept_count = terminate_too ? 3 : 2;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking call sees EINTR and its caller looks again
    for (int i = 0; i < kept_count; ++i) sigaction(kKept[i], &action, &previous[i]);
}

SignalsKept::~SignalsKept() {
    for (int i = 0; i < kept_count; ++i) sigaction(kKept[i], &previous[i], nullptr);
    kept_count = 0;
}

void SignalsKept::forget() {
    unsigned char byte;
    while (signal_pipe[0] >= 0 && read(signal_pipe[0], &byte, 1) == 1) {
    }
}

AbandonableWaits::AbandonableWaits() { ++abandoning; }
AbandonableWaits::~AbandonableWaits() { --abandoning; }
UnabandonableWaits::UnabandonableWaits() { ++holding; }
UnabandonableWaits::~UnabandonableWaits() { --holding; }

int abandon_descriptor() { return abandoning > 0 && holding == 0 ? signal_pipe[0] : -1; }

void throw_abandoned() {
    unsigned char byte = 0;
    int signal = SIGINT;
    // A closed terminal or an end asked for outweighs a Ctrl-C.
    while (read(signal_pipe[0], &byte, 1) == 1) {
        if (byte != SIGINT) signal = byte;
    }
    throw WaitAbandoned(signal);
}

}  // namespace kestrevane
