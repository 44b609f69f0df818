/*
 * Keeps a map from pin to the object holding it by following console commands and their answers:
 * creating an object claims pins, deleting it frees them, and clearing the base empties the map.
 * Pin words are first turned into watched names, so each pin has one key however it was typed.
 */
#include "tools/view/ObjectPins.h"

#include <vector>

#include "tools/client/CommandWords.h"
#include "tools/view/ModulePins.h"

namespace kestrevane::view {
namespace {

// The argument words of a command: blanks, commas and question marks separate them.
std::vector<std::string> words(const std::string& text) {
    constexpr const char* kSeparators = " ,?\r";
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(kSeparators, at)) != std::string::npos) {
        // At the last word `end` can be npos: substr then takes the rest and the next search ends
        // the loop.
        std::size_t end = text.find_first_of(kSeparators, at);
        out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

}  // namespace

void ObjectPins::note(const std::string& line, const std::string& answer) {
    const CommandWords command = split_command(line);
    const std::string& name = command.name;
    const std::string& method = command.method;

    if (name == "Base" && method == "clear") {
        owners_.clear();
    } else if (method == "delete") {
        for (auto owner = owners_.begin(); owner != owners_.end();) {
            // One object can hold several pins, so the whole map is searched; erase returns the
            // next entry, which keeps the iterator valid.
            owner = owner->second == name ? owners_.erase(owner) : std::next(owner);
        }
    } else if (method == "new" && !answer.empty()) {
        // The answer of "new" is the new object's name.
        for (const std::string& word : words(command.arguments)) {
            if (std::optional<std::string> pin = watched_pin_name(word)) owners_[*pin] = answer;
        }
    }
}

}  // namespace kestrevane::view
