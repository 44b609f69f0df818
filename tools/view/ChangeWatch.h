#ifndef KESTREVANE_TOOLS_VIEW_CHANGEWATCH_H
#define KESTREVANE_TOOLS_VIEW_CHANGEWATCH_H

// Waits for a virtual board to change, on a probe connection of its own: the probe's
// `changed COUNT` request, which the engine answers only once its change count has moved on
// from COUNT. So an idle board is asked nothing, and the session's own probe requests never
// queue behind the wait.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tools/client/ProbeLink.h"

namespace kestrevane::view {

class ChangeWatch {
public:
    enum class Outcome {
        changed,  // the count has moved on (the first wait on a board: at once)
        quiet,    // nothing yet by the time given; the request stays asked
        gone,     // no board at that path, or it has ended
    };

    // Waits until `until` for the board whose probe is at `path` to change since the last
    // wait that ended `changed`. A new path starts afresh.
    Outcome wait(const std::string& path, HostClock::time_point until);

private:
    void reset();

    std::string path_;
    std::unique_ptr<ProbeLink> link_;
    bool asked_ = false;                 // a `changed` request is out, not yet answered
    std::optional<std::uint64_t> seen_;  // the count at the last change seen
};

}  // namespace kestrevane::view

#endif
