#include "tools/view/ObjectPins.h"

#include <vector>

#include "tools/view/ModulePins.h"

namespace kestrevane::view {
namespace {

// The argument words of a command: blanks and commas separate them.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(" ,", at)) != std::string::npos) {
        std::size_t end = text.find_first_of(" ,", at);
        out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

}  // namespace

void ObjectPins::note(const std::string& line, const std::string& answer) {
    // "/NAME/METHOD ARGUMENTS"
    if (line.empty() || line[0] != '/') return;
    std::size_t slash = line.find('/', 1);
    if (slash == std::string::npos) return;
    std::string name = line.substr(1, slash - 1);
    std::size_t method_end = line.find_first_of(" ,", slash + 1);
    std::string method = line.substr(slash + 1, method_end - slash - 1);
    std::string arguments = method_end == std::string::npos ? "" : line.substr(method_end);

    if (name == "Base" && method == "clear") {
        owners_.clear();
    } else if (method == "delete") {
        for (auto owner = owners_.begin(); owner != owners_.end();) {
            owner = owner->second == name ? owners_.erase(owner) : std::next(owner);
        }
    } else if (method == "new" && !answer.empty()) {
        // The answer of "new" is the new object's name.
        for (const std::string& word : words(arguments)) {
            if (std::optional<std::string> pin = watched_pin_name(word)) owners_[*pin] = answer;
        }
    }
}

}  // namespace kestrevane::view
