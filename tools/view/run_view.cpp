#include "tools/view/run_view.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <stdexcept>
#include <thread>

#include "tools/view/RequestGuard.h"
#include "tools/view/ViewServer.h"

namespace kestrevane::view {

int run_view(const BoardTarget& target, int http_port) {
    // The signals that end the page are taken by this thread alone, from here on: the
    // threads started below inherit the mask.
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    std::signal(SIGPIPE, SIG_IGN);  // a browser that leaves mid-answer must not end the page

    BoardSession session(target);
    std::unique_ptr<ViewServer> server;
    try {
        server = std::make_unique<ViewServer>(session, http_port);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "kestrevane: %s\n", error.what());
        return 1;
    }
    std::thread serving([&] { server->serve(); });
    std::printf("Board page: %s/ (Ctrl-C ends)\n", own_origin(server->port()).c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&ending, &signal);
    server->stop();
    serving.join();
    return 0;
}

}  // namespace kestrevane::view
