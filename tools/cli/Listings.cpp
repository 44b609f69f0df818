/*
 * Answers questions about the board's objects, classes, methods and probe requests from listings
 * fetched through the client. Object and method lookups go through listing(), which keeps each
 * answer under the line that asked for it; classes and probe requests sit in optionals of their
 * own. sent() drops only the kept lines, so a caller has to report what it sends, or later answers
 * may be stale.
 */
#include "tools/cli/Listings.h"

#include <algorithm>
#include <string>

#include "tools/client/CommandWords.h"
#include "tools/client/Text.h"

namespace kestrevane::cli {
std::vector<std::string> Listings::names() {
    std::vector<std::string> all = objects();
    all.insert(all.end(), classes().begin(), classes().end());
    return all;
}

// The empty line asks for the full listing; when that equals the objects' own, they left no room
// for a class.
bool Listings::objects_cut() { return !objects().empty() && listing("") == objects(); }

const std::vector<std::string>& Listings::classes() {
    if (!classes_) classes_ = client_.classes();
    return *classes_;
}

bool Listings::is_class(const std::string& name) {
    // An object of that name would hide the class, and no object lists only these.
    const std::vector<std::string>& functions = methods(name);
    return functions == std::vector<std::string>{"new"} ||
           (name == "Base" && functions == std::vector<std::string>{"clear", "objects"});
}

const std::vector<Listings::ProbeRequest>& Listings::probe_requests() {
    if (probe_requests_) return *probe_requests_;
    // Set before asking, so that a failed probe leaves an empty list and is not asked again.
    probe_requests_.emplace();
    std::string help;
    try {
        help = client_.probe("help");  // "requests: level PIN; drive PIN 0|1|off; ...; help"
    } catch (const ClientError&) {
        return *probe_requests_;  // a port has no probe: nothing to offer
    }
    std::size_t at = help.find(": ");
    while (at != std::string::npos) {
        at += 2;
        const std::string item = help.substr(at, help.find(';', at) - at);
        const std::string word = item.substr(0, item.find(' '));
        auto known = std::find_if(probe_requests_->begin(), probe_requests_->end(),
                                  [&word](const ProbeRequest& request) { return request.word == word; });
        if (known == probe_requests_->end()) {
            // "level PIN" goes on with " PIN" after its word, so it takes a pin; "help" ends there
            // and takes none.
            probe_requests_->push_back({word, item.compare(word.size(), 4, " PIN") == 0, {item}});
        } else {
            known->usages.push_back(item);
        }
        at = help.find("; ", at);
    }
    return *probe_requests_;
}

void Listings::sent(const std::string& line) {
    const std::string method = split_command(line).method;
    if (method == "new" || method == "delete" || method == "clear") kept_.clear();
}

const std::vector<std::string>& Listings::listing(const std::string& line) {
    auto found = kept_.find(line);
    if (found != kept_.end()) return found->second;
    // Map entries stay in place when others are added, so returned references hold until sent() or
    // clear() empties the map.
    return kept_.emplace(line, split_listing(client_.call(line))).first->second;
}

}  // namespace kestrevane::cli
