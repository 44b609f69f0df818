#include "tools/cli/PinArguments.h"

#include <map>

#include "rpc/codecs.h"

namespace kestrevane::cli {
namespace {

constexpr int kFirstBoardPin = 5;
constexpr int kLastBoardPin = 30;

}  // namespace

int pin_arguments_of_new(const std::string& class_name) {
    static const std::map<std::string, int> pins = {
        {"DigitalIn", 1}, {"DigitalOut", 1}, {"DigitalInOut", 1}, {"AnalogIn", 1}, {"AnalogOut", 1},
        {"PwmOut", 1},    {"SPI", 3},        {"Serial", 2},       {"BusIn", kBusPins},
        {"BusOut", kBusPins}, {"BusInOut", kBusPins},
    };
    auto found = pins.find(class_name);
    return found == pins.end() ? 0 : found->second;
}

const std::vector<std::string>& pin_words() {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> all;
        for (int pin = kFirstBoardPin; pin <= kLastBoardPin; ++pin) all.push_back("p" + std::to_string(pin));
        for (const char* name : {"LED1", "LED2", "LED3", "LED4", "USBTX", "USBRX", "NC"}) all.push_back(name);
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
        if (word.empty()) break;
        found.push_back({word, pin == NC && word != "NC"});
    }
    return found;
}

}  // namespace kestrevane::cli
