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
