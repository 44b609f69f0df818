/*
 * Turns a command line into one line of explanation, or into an empty string when there is nothing
 * to say. on() checks from the outside in (the slash, the name, the method, then the arguments)
 * and stops at the first finding. stopping() looks only at "new" on a class, and on_answer() only
 * at answers that list objects. The lookups share one Listings, which may ask the board when a
 * listing is not kept yet.
 */
#include "tools/cli/Notes.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "tools/cli/NumberArguments.h"
#include "tools/cli/PinArguments.h"
#include "tools/client/CommandWords.h"

namespace kestrevane::cli {
namespace {

std::string lower(std::string text) {
    // std::tolower() is undefined for a negative char, hence the cast.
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
    // One row is enough: after step i, row[j] holds the edits from the first i characters of `a`
    // to the first j of `b`, while `diagonal` keeps the previous row's value at j - 1. Two swapped
    // letters cost 2.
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
    // Case is tried over all names first, so a word that is right but for its case wins over an
    // earlier name that is merely close.
    for (const std::string& name : names) {
        if (lower(name) == lower(word)) return " (did you mean \"" + name + "\"?)";
    }
    constexpr std::size_t kTypos = 2;
    for (const std::string& name : names) {
        // Names of one or two characters are skipped: two edits turn them into any other word that
        // short, so p5 would be offered for p9 and for xy alike.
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
    const CommandWords words = split_command(line);
    if (words.name.empty()) return "";
    std::string unknown = on_name(words.name);
    if (!unknown.empty() || words.method.empty()) return unknown;

    const bool is_class = listings_.is_class(words.name);
    const std::vector<std::string>& methods = listings_.methods(words.name);
    // The list is not empty here, since on_name() has already returned a note for a name that
    // lists nothing.
    if (std::find(methods.begin(), methods.end(), words.method) == methods.end()) {
        return words.name + " has no " + (is_class ? "function" : "method") + " \"" + words.method + "\"" +
               hint(words.method, methods) + "; it has: " + joined(methods);
    }
    if (!is_class) return number_note(words.method, words.arguments, number_arguments(methods, words.method));
    if (words.method != "new") return "";
    const int pins = pin_arguments_of_new(words.name);
    for (const PinArgument& pin : pin_arguments_of(words.name, words.arguments)) {
        if (!pin.names_no_pin) continue;
        return "\"" + pin.word + "\" names no pin: the board reads it as NC (docs/pins.md)" +
               (pins == kBusPins ? "; a bus takes its name as the 17th word, or in double quotes" : "");
    }
    return "";
}

std::string Notes::stopping(const std::string& line) {
    const CommandWords words = split_command(line);
    if (words.method != "new" || !listings_.is_class(words.name)) return "";
    const std::vector<board::PinRole>& roles = board::pin_roles_of_new(words.name);
    const std::vector<PinArgument> pins = pin_arguments_of(words.name, words.arguments);
    // Role i belongs to pin word i, and the first word that lacks its signal is the one reported.
    for (std::size_t i = 0; i < pins.size(); ++i) {
        if (!pins[i].lacks_function) continue;
        return "\"" + pins[i].word + "\" has no " + roles[i].name() + " signal, so the board would stop at this line " +
               "and lose every object; " + words.name + " takes " + joined(board::pin_words_for(roles[i])) +
               " there (docs/pins.md)";
    }
    return "";
}

std::string Notes::on_name(const std::string& name) {
    if (!listings_.methods(name).empty()) return "";
    return "the board has no object or class \"" + name + "\"" + hint(name, listings_.names());
}

std::string Notes::on_answer(const std::string& line) {
    const CommandWords words = split_command(line);
    const bool full_listing = words.asks_full_listing();
    // Only these two answers name the objects, so other lines return before objects_cut() can ask
    // the board.
    if (!full_listing && !(words.name == "Base" && words.method == "objects")) return "";
    if (!listings_.objects_cut()) return "";
    return "the answer stops at 255 characters: it names the newest " + std::to_string(listings_.objects().size()) +
           " objects on the board" + (full_listing ? " and none of the classes" : "") + "; older ones may not be listed";
}

}  // namespace kestrevane::cli
