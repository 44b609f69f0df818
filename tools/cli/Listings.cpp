#include "tools/cli/Listings.h"

#include <algorithm>

#include "tools/client/Text.h"

namespace kestrevane::cli {
namespace {

bool holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::string method_of(const std::string& line) {
    if (line.empty() || line[0] != '/') return {};
    std::size_t slash = line.find_first_of("/ \r\n", 1);
    if (slash == std::string::npos || line[slash] != '/') return {};
    std::size_t end = line.find_first_of(",? \r\n", slash + 1);
    return line.substr(slash + 1, end == std::string::npos ? std::string::npos : end - slash - 1);
}

bool Listings::is_object(const std::string& name) { return holds(objects(), name); }

bool Listings::is_class(const std::string& name) { return !is_object(name) && holds(names(), name); }

const std::vector<Listings::ProbeRequest>& Listings::probe_requests() {
    if (probe_requests_) return *probe_requests_;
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
        const bool known = std::any_of(probe_requests_->begin(), probe_requests_->end(),
                                       [&word](const ProbeRequest& request) { return request.word == word; });
        if (!known) probe_requests_->push_back({word, item.compare(word.size(), 4, " PIN") == 0});
        at = help.find("; ", at);
    }
    return *probe_requests_;
}

void Listings::sent(const std::string& line) {
    std::string method = method_of(line);
    if (method == "new" || method == "delete" || method == "clear") kept_.clear();
}

const std::vector<std::string>& Listings::listing(const std::string& line) {
    auto found = kept_.find(line);
    if (found != kept_.end()) return found->second;
    return kept_.emplace(line, split_listing(client_.call(line))).first->second;
}

}  // namespace kestrevane::cli
