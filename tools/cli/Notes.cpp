#include "tools/cli/Notes.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "tools/cli/PinArguments.h"

namespace kestrevane::cli {
namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    return text;
}

// Edits (insertions, deletions, changes of one character) from `a` to `b`.
std::size_t distance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// ` (did you mean "DigitalOut"?)` for a word that differs from one of `names` in case only,
// else in one or two typed characters.
std::string hint(const std::string& word, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (lower(name) == lower(word)) return " (did you mean \"" + name + "\"?)";
    }
    constexpr std::size_t kTypos = 2;
    for (const std::string& name : names) {
        if (name.size() > kTypos && distance(lower(name), lower(word)) <= kTypos) {
            return " (did you mean \"" + name + "\"?)";
        }
    }
    return "";
}

}  // namespace

std::string Notes::on(const std::string& line) {
    if (line.empty()) return "";
    if (line[0] != '/') return "a command starts with '/': the board answers this line with its full listing";
    const std::size_t name_end = std::min(line.find_first_of("/ \r\n", 1), line.size());
    const std::string name = line.substr(1, name_end - 1);
    if (name.empty()) return "";
    std::string unknown = on_name(name);
    if (!unknown.empty() || name_end == line.size() || line[name_end] != '/') return unknown;

    const std::string method = method_of(line);
    if (method.empty()) return "";
    const bool is_class = listings_.is_class(name);
    const std::vector<std::string>& methods = listings_.methods(name);
    if (std::find(methods.begin(), methods.end(), method) == methods.end()) {
        return name + " has no " + (is_class ? "function" : "method") + " \"" + method + "\"" +
               hint(method, methods) + "; it has: " + joined(methods);
    }
    if (method != "new" || !is_class) return "";
    const std::string arguments = line.substr(name_end + 1 + method.size());
    for (const PinArgument& pin : pin_arguments(arguments, pin_arguments_of_new(name))) {
        if (!pin.names_no_pin) continue;
        return "\"" + pin.word + "\" names no pin: the board reads it as NC (docs/pins.md)" +
               (pin_arguments_of_new(name) == kBusPins ? "; a bus takes its name as the 17th word, or in double quotes" : "");
    }
    return "";
}

std::string Notes::on_name(const std::string& name) {
    const std::vector<std::string>& names = listings_.names();
    if (std::find(names.begin(), names.end(), name) != names.end()) return "";
    return "the board has no object or class \"" + name + "\"" + hint(name, names);
}

}  // namespace kestrevane::cli
