#ifndef KESTREVANE_TOOLS_CLI_LISTINGS_H
#define KESTREVANE_TOOLS_CLI_LISTINGS_H

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/client/Client.h"

namespace kestrevane::cli {

// The board's own listings, asked once and kept until a command may have changed them
// ("new", "delete", "clear"): completion and the notes on mistakes cost no round trip per line.
class Listings {
public:
    explicit Listings(Client& client) : client_(client) {}

    // Objects (newest first, as many as one answer holds), then every class.
    std::vector<std::string> names();
    const std::vector<std::string>& objects() { return listing("/Base/objects"); }
    // Whether the objects' names fill a whole answer, so that older ones may exist unlisted.
    bool objects_cut();
    // The registered classes, Base last: asked once, since a board's classes never change.
    const std::vector<std::string>& classes();
    // From what /NAME lists, which no number of objects can cut short.
    bool is_object(const std::string& name) { return !methods(name).empty() && !is_class(name); }
    bool is_class(const std::string& name);
    // What /NAME lists: an object's methods, or a class's functions; nothing for a name that
    // is neither.
    const std::vector<std::string>& methods(const std::string& name) { return listing("/" + name); }

    // The probe's requests, from its own "help" (asked once: they never change); none for a
    // board without a probe.
    struct ProbeRequest {
        std::string word;                 // "level"
        bool takes_pin;                   // "level PIN"
        std::vector<std::string> usages;  // each form the help gives: "level PIN"
    };
    const std::vector<ProbeRequest>& probe_requests();

    // Tells the listings that `line` was sent to the board.
    void sent(const std::string& line);
    // Forgets everything (a fresh board).
    void clear() {
        kept_.clear();
        classes_.reset();
        probe_requests_.reset();
    }

private:
    const std::vector<std::string>& listing(const std::string& line);

    Client& client_;
    std::map<std::string, std::vector<std::string>> kept_;  // by the line that asks for it
    std::optional<std::vector<std::string>> classes_;
    std::optional<std::vector<ProbeRequest>> probe_requests_;
};

}  // namespace kestrevane::cli

#endif
