#include "tools/client/CommandWords.h"

namespace kestrevane {
namespace {

// The run of `text` from `at` up to one of `stops` or the end.
std::string_view run(std::string_view text, std::size_t at, std::string_view stops) {
    return text.substr(at, text.find_first_of(stops, at) - at);
}

}  // namespace

CommandWords split_command(std::string_view line) {
    line = line.substr(0, line.find('\0'));
    CommandWords words;
    if (line.empty() || line[0] != '/') return words;
    const std::string_view name = run(line, 1, "/ \n\r");
    if (name.empty()) return words;
    words.name = name;
    const std::size_t slash = 1 + name.size();
    if (slash >= line.size() || line[slash] != '/') return words;
    const std::string_view method = run(line, slash + 1, ",? \n\r");
    if (method.empty()) return words;
    words.method = method;
    words.arguments = line.substr(slash + 1 + method.size());
    return words;
}

}  // namespace kestrevane
