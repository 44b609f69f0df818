/*
 * Keeps one `changed` request out on its own connection and carries it across calls, so a wait
 * that times out costs the engine nothing new. Any failure drops the connection and the count, and
 * the next wait then starts again from a plain request.
 */
#include "tools/view/ChangeWatch.h"

#include <cerrno>
#include <cstdlib>

namespace kestrevane::view {

void ChangeWatch::reset() {
    link_.reset();
    asked_ = false;
    seen_.reset();
}

ChangeWatch::Outcome ChangeWatch::wait(const std::string& path, HostClock::time_point until) {
    if (path != path_) {
        reset();
        path_ = path;
    }
    if (path_.empty()) return Outcome::gone;
    if (!link_) {
        link_ = std::make_unique<ProbeLink>();
        if (!link_->connect(path_)) {
            link_.reset();
            return Outcome::gone;
        }
    }
    if (!asked_) {
        // Without a count seen yet, the plain request answers the count at once.
        const std::string request = seen_ ? "changed " + std::to_string(*seen_) + "\n" : "changed\n";
        if (!link_->send(request, until)) {
            reset();
            return Outcome::gone;
        }
        asked_ = true;
    }
    std::optional<std::string> answer = link_->answer(until);
    if (!answer) {
        // asked_ stays true here, so the next wait listens for the answer to the same request
        // instead of sending a second.
        if (!link_->closed()) return Outcome::quiet;
        reset();
        return Outcome::gone;
    }
    asked_ = false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long count = std::strtoull(answer->c_str(), &end, 10);
    // Refuses an empty answer, one with trailing text such as "12x", and a count too large for the
    // type.
    if (answer->empty() || *end != '\0' || errno == ERANGE) {
        reset();  // not an engine that knows the request
        return Outcome::gone;
    }
    // With 7 seen, an answer of 7 is quiet and 8 is a change; the first count on a connection is a
    // change too.
    const bool moved = !seen_ || count != *seen_;
    seen_ = count;
    return moved ? Outcome::changed : Outcome::quiet;
}

}  // namespace kestrevane::view
