/*
 * Turns the text before the cursor into the whole words that could complete it. complete() picks
 * one of three paths by the line's form: a probe request, a command word still being typed, or the
 * pin arguments of a "new". The candidates come from the board's listings and the pin tables,
 * filtered by what is already typed, and each is returned with its separator. An empty result
 * means there is nothing to offer.
 */
#include "tools/cli/Completer.h"

#include "tools/cli/PinArguments.h"
#include "tools/client/CommandWords.h"

namespace kestrevane::cli {
namespace {

bool starts_with(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

}  // namespace

std::vector<std::string> Completer::complete(const std::string& line) {
    if (!line.empty() && line[0] == kProbePrefix) return probe_words(line);
    if (line.find_first_of(kWordBreaks) == std::string::npos) return command_words(line);
    return pin_words(line);
}

std::vector<std::string> Completer::command_words(const std::string& word) {
    std::vector<std::string> words;
    if (word.empty() || word[0] != '/') return words;
    const CommandWords command = split_command(word);
    // With "/le" the size 3 equals 1 + 2, so the name is still open; with "/led/" it is 5 against
    // 4, and the methods are offered instead.
    if (word.size() == 1 + command.name.size()) {
        // Still in the name: no '/' behind it yet.
        for (const std::string& name : listings_.names()) {
            if (starts_with(name, command.name)) words.push_back("/" + name + "/");
        }
        return words;
    }
    if (command.name.empty()) return words;
    for (const std::string& method : listings_.methods(command.name)) {
        if (starts_with(method, command.method)) words.push_back("/" + command.name + "/" + method + " ");
    }
    return words;
}

std::vector<std::string> Completer::pin_words(const std::string& line) {
    std::vector<std::string> words;
    const CommandWords command = split_command(line);
    if (command.method != "new") return words;
    const int pins = pin_arguments_of_new(command.name);
    // The pin count is tested first, so the listings are consulted only for a class that takes
    // pins.
    if (pins == 0 || !listings_.is_class(command.name)) return words;
    // The word being typed, and how many argument words stand before it.
    const std::string typed = line.substr(line.find_last_of(kWordBreaks) + 1);
    const std::string before = command.arguments.substr(0, command.arguments.size() - typed.size());
    // For "/SPI/new p5 p" the typed word is "p" and the text before it "p5 ", which holds one
    // argument, so the index is 1 and the miso pins are offered.
    const std::size_t index = pin_arguments(before, pins).size();
    // Only the pins that can take this place: a PwmOut on a pin without PWM stops the board.
    for (const std::string& pin : pin_words_of_new(command.name, index)) {
        if (starts_with(pin, typed)) words.push_back(pin + " ");
    }
    return words;
}

std::vector<std::string> Completer::probe_words(const std::string& line) {
    std::vector<std::string> words;
    const std::size_t blank = line.find(' ');
    // Skips the leading prefix: in ".level p" the blank is at 6, so 5 characters, "level", are
    // taken.
    const std::string word = line.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
    for (const Listings::ProbeRequest& request : listings_.probe_requests()) {
        if (blank == std::string::npos && starts_with(request.word, word)) {
            words.push_back(kProbePrefix + request.word + " ");
        } else if (blank != std::string::npos && request.word == word && request.takes_pin) {
            // The pin, the word after the request's own.
            const std::string typed = line.substr(blank + 1);
            // A second blank means the pin is already complete, and nothing more is offered.
            if (typed.find(' ') != std::string::npos) break;
            for (const std::string& pin : cli::pin_words()) {
                if (pin != "NC" && starts_with(pin, typed)) words.push_back(pin + " ");
            }
        }
    }
    return words;
}

}  // namespace kestrevane::cli
