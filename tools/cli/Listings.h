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

    // Objects (newest first), then classes: the full listing.
    const std::vector<std::string>& names() { return listing(""); }
    const std::vector<std::string>& objects() { return listing("/Base/objects"); }
    bool is_object(const std::string& name);
    bool is_class(const std::string& name);
    // What /NAME lists: an object's methods, or a class's functions.
    const std::vector<std::string>& methods(const std::string& name) { return listing("/" + name); }

    // The probe's requests, from its own "help" (asked once: they never change); none for a
    // board without a probe.
    struct ProbeRequest {
        std::string word;  // "level"
        bool takes_pin;    // "level PIN"
    };
    const std::vector<ProbeRequest>& probe_requests();

    // Tells the listings that `line` was sent to the board.
    void sent(const std::string& line);
    // Forgets everything (a fresh board).
    void clear() {
        kept_.clear();
        probe_requests_.reset();
    }

private:
    const std::vector<std::string>& listing(const std::string& line);

    Client& client_;
    std::map<std::string, std::vector<std::string>> kept_;  // by the line that asks for it
    std::optional<std::vector<ProbeRequest>> probe_requests_;
};

// The method word of "/name/method args", or "" when the line has none.
std::string method_of(const std::string& line);

}  // namespace kestrevane::cli

#endif
