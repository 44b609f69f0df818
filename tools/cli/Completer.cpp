#include "tools/cli/Completer.h"

#include "tools/client/Text.h"

namespace kestrevane::cli {
namespace {

bool starts_with(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// The method word of "/name/method args", or "" when the line has none.
std::string method_of(const std::string& line) {
    if (line.empty() || line[0] != '/') return {};
    std::size_t slash = line.find('/', 1);
    if (slash == std::string::npos) return {};
    std::size_t end = line.find_first_of(",? \r\n", slash + 1);
    return line.substr(slash + 1, end == std::string::npos ? std::string::npos : end - slash - 1);
}

}  // namespace

std::vector<std::string> Completer::complete(const std::string& word) {
    std::vector<std::string> words;
    if (word.empty() || word[0] != '/' || word.find_first_of(" \r\n") != std::string::npos) return words;
    std::size_t slash = word.find('/', 1);
    if (slash == std::string::npos) {
        std::string typed = word.substr(1);
        for (const std::string& name : listing("")) {
            if (starts_with(name, typed)) words.push_back("/" + name + "/");
        }
        return words;
    }
    std::string name = word.substr(1, slash - 1);
    std::string typed = word.substr(slash + 1);
    if (name.empty()) return words;
    for (const std::string& method : listing(name)) {
        if (starts_with(method, typed)) words.push_back("/" + name + "/" + method + " ");
    }
    return words;
}

void Completer::sent(const std::string& line) {
    std::string method = method_of(line);
    if (method == "new" || method == "delete" || method == "clear") listings_.clear();
}

const std::vector<std::string>& Completer::listing(const std::string& name) {
    auto found = listings_.find(name);
    if (found != listings_.end()) return found->second;
    std::vector<std::string> names = name.empty() ? split_listing(client_.call("")) : client_.methods(name);
    return listings_.emplace(name, std::move(names)).first->second;
}

}  // namespace kestrevane::cli
