#ifndef KESTREVANE_TOOLS_VIEW_VIEWSERVER_H
#define KESTREVANE_TOOLS_VIEW_VIEWSERVER_H

// The board page's HTTP side on 127.0.0.1: the page's files, the events that keep it live,
// and the few requests through which it drives the board.

#include <memory>
#include <string>

#include "tools/view/BoardSession.h"

namespace kestrevane::view {

class ViewServer {
public:
    // Binds 127.0.0.1:`port` (0: a free port); std::runtime_error when it cannot.
    ViewServer(BoardSession& session, int port);
    ~ViewServer();
    ViewServer(const ViewServer&) = delete;
    ViewServer& operator=(const ViewServer&) = delete;

    int port() const;
    // Serves until stop() is called from another thread.
    void serve();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kestrevane::view

#endif
