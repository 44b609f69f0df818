/*
 * Reads the pin arguments of a "new" line with the board's codecs and lists the words that fit
 * each place. One pass splits the text into words; a second walks the same text to check each port
 * pin against its role. Both must step alike, since results are matched by position.
 */
#include "tools/cli/PinArguments.h"

#include "chip/board_pins.h"
#include "rpc/codecs.h"
#include "tools/board/ClassPins.h"

namespace kestrevane::cli {

int pin_arguments_of_new(const std::string& class_name) {
    return static_cast<int>(board::pin_roles_of_new(class_name).size());
}

const std::vector<std::string>& pin_words() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::string> words = [] {
        std::vector<std::string> all;
        for (const lpc1768::BoardPin& pin : lpc1768::BOARD_PINS) all.push_back(pin.word);
        all.push_back("NC");
        return all;
    }();
    return words;
}

std::vector<PinArgument> pin_arguments(const std::string& arguments, int count) {
    std::vector<PinArgument> found;
    const char* cursor = arguments.c_str();
    for (int i = 0; i < count; ++i) {
        cursor = next_arg(cursor);
        const char* start = cursor;
        const PinName pin = parse_arg<PinName>(cursor, &cursor);
        std::string word(start, static_cast<std::size_t>(cursor - start));
        // An empty word ends the list, so the result may be shorter than `count`.
        if (word.empty()) break;
        found.push_back({word, pin == NC && word != "NC"});
    }
    return found;
}

std::vector<PinArgument> pin_arguments_of(const std::string& class_name, const std::string& arguments) {
    const std::vector<board::PinRole>& roles = board::pin_roles_of_new(class_name);
    std::vector<PinArgument> found = pin_arguments(arguments, static_cast<int>(roles.size()));
    const char* cursor = arguments.c_str();
    for (std::size_t i = 0; i < found.size(); ++i) {
        cursor = next_arg(cursor);
        const long pin = parse_arg<PinName>(cursor, &cursor);
        // NC has no port or bit to work out, so its `lacks_function` stays false.
        if (pin == NC) continue;
        // Undoes port * stride + bit: were the stride 32, index 50 would give port 1, bit 18.
        const long index = pin - PORT_PIN_BASE;
        found[i].lacks_function = !board::fits(roles[i], static_cast<unsigned>(index / PORT_PIN_STRIDE),
                                               static_cast<unsigned>(index % PORT_PIN_STRIDE));
    }
    return found;
}

std::vector<std::string> pin_words_of_new(const std::string& class_name, std::size_t index) {
    const std::vector<board::PinRole>& roles = board::pin_roles_of_new(class_name);
    if (index >= roles.size()) return {};
    if (!roles[index].kind) return pin_words();
    return board::pin_words_for(roles[index]);
}

}  // namespace kestrevane::cli
