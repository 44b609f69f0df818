#ifndef KESTREVANE_TOOLS_VIEW_TRACECAPTURE_H
#define KESTREVANE_TOOLS_VIEW_TRACECAPTURE_H

// The logic-analyser pane's captures: a window of the probe's trace requests around what the
// page does, and the VCD file it gives, kept for the page to draw and to download. The page
// names only watched pins; the file's path comes from the board, and only a file in a trace
// directory of the engine's own is read.

#include <mutex>
#include <string>

#include "tools/view/BoardSession.h"
#include "tools/view/ProbeInputs.h"

namespace kestrevane::view {

// The largest capture the page is given; a longer one is refused, and its file stays.
constexpr std::size_t kMaxCaptureBytes = 32 * 1024 * 1024;

class TraceCapture {
public:
    explicit TraceCapture(BoardSession& session) : session_(session) {}

    // Starts a capture of `pins` (watched pin names, separated by commas). InputError when the
    // page names another pin or the board refuses.
    void start(const std::string& pins);
    // Ends the capture: the VCD text, which stays for last(). InputError when none runs.
    std::string stop();
    // The last capture's VCD text; empty when there has been none.
    std::string last() const;

private:
    BoardSession& session_;
    mutable std::mutex mutex_;
    std::string last_;
};

}  // namespace kestrevane::view

#endif
