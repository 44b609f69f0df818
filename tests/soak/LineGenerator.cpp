#include "tests/soak/LineGenerator.h"

#include <algorithm>

namespace soak {
namespace {

// Pins that no class stops on and that leave the console alone.
const char* const kGpioPins[] = {"LED1", "LED2", "LED3", "LED4", "p5",  "p6",  "p7",  "p8",
                                 "p11",  "p12",  "p21",  "p22",  "p23", "p24", "p25", "p26",
                                 "p29",  "p30",  "P1_18", "P0_9", "P2_0", "p4",  "NC",  "p31"};
const char* const kNames[] = {"a", "b", "c", "led", "bus", "t", "s1", "s2", "pw", "ain"};
const char* const kMethods[] = {"read",   "write",     "read_u16",  "write_u16", "period",   "period_ms",
                                "pulsewidth", "pulsewidth_ms", "start", "stop",   "reset",    "read_ms",
                                "read_us", "input",    "output",    "frequency", "format",   "baud",
                                "readable", "writeable", "putc",    "puts",      "delete",   "nosuch"};
const char* const kArguments[] = {"",     " 1",   " 0",      " -1",   " 0.5",  " 0.25", " 1e-3",  " 65535",
                                  " 65536", " 0x1F", " 'A'",  " '\\n'", ",7",    "?3",    " abc",   " 16,3",
                                  " 8 0", " \"hi there\"", " \"unterminated", " 2147483648", " 0.02", " 1000000"};
const char* const kFatalLines[] = {"/AnalogIn/new p5 bad",        "/PwmOut/new p5 bad", "/AnalogOut/new p17 bad",
                                   "/Serial/new p9 p14 bad",      "/SPI/new p9 p6 p7 bad"};

// The live objects stay within the chip's heap, and their high-water mark is reached early: a
// random run of lines without a clear would otherwise set a new mark now and then.
constexpr int kMostCreatesBetweenClears = 24;
constexpr int kOpeningLines = 2 * kMostCreatesBetweenClears + 2;
constexpr int kMostBusPins = 16;
constexpr std::size_t kLongNameLength = 40;

}  // namespace

LineGenerator::LineGenerator(std::uint32_t seed, bool fatal_stops, Mix mix)
    : random_(seed), fatal_stops_(fatal_stops), mix_(mix) {}

std::string LineGenerator::name() {
    switch (below(10)) {
    case 0: return "";                                       // the board names it
    case 1: return "\"quoted name\"";                        // unreachable by later commands
    case 2: return std::string(kLongNameLength, 'n');        // longer than a command word
    default: return pick(kNames);
    }
}

std::string LineGenerator::pin() { return pick(kGpioPins); }

std::string LineGenerator::create() {
    const std::string n = name();
    switch (below(11)) {
    case 0: return "/DigitalOut/new " + pin() + " " + n;
    case 1: return "/DigitalIn/new " + pin() + " " + n;
    case 2: return "/DigitalInOut/new " + pin() + " " + n;
    case 3: return std::string("/AnalogIn/new ") + pick({"p15", "p16", "p17", "p19", "p20"}) + " " + n;
    case 4: return "/AnalogOut/new p18 " + n;
    case 5: return std::string("/PwmOut/new ") + pick({"p21", "p22", "p23", "p24", "p25", "p26", "LED1", "LED4"}) + " " + n;
    case 6: return "/Timer/new " + n;
    case 7: return std::string("/SPI/new ") + pick({"p5 p6 p7", "p11 p12 p13", "p5 NC p7"}) + " " + n;
    case 8: return std::string("/Serial/new ") + pick({"p9 p10", "p13 p14", "p28 p27", "p9 NC"}) + " " + n;
    default: {
        std::string line = std::string("/") + pick({"BusOut", "BusIn", "BusInOut"}) + "/new";
        for (int i = below(kMostBusPins + 1); i > 0; --i) line += " " + pin();
        return line + " " + n;
    }
    }
}

std::string LineGenerator::use() {
    const std::string method = pick(kMethods);
    std::string argument = pick(kArguments);
    // Rates the SPI divisors reach and a baud rate the UART takes: anything else is a fatal
    // stop, which only the lines that mean one may cause.
    if (method == "frequency") argument = pick({" 1000000", " 100000", " 8000000"});
    if (method == "format") argument = pick({" 8", " 16,3", " 8 1"});
    if (method == "baud") argument = pick({" 9600", " 115200", " 19200"});
    return "/" + std::string(pick(kNames)) + "/" + method + argument;
}

std::string LineGenerator::noise() {
    switch (below(7)) {
    case 0: {  // junk bytes, no line feed among them
        std::string junk;
        for (int i = below(80) + 1; i > 0; --i) {
            char c = static_cast<char>(below(256));
            junk += c == '\n' ? ' ' : c;
        }
        return junk;
    }
    case 1: return "/Base/objects" + std::string(250 + below(200), ' ');  // answered in pieces
    case 2: return "/" + std::string(60, 'x') + "/read";
    case 3: return "/a/" + std::string(45, 'm');
    // An unterminated string takes the line feed with it; as a name it would put a line feed
    // into later answers, so it goes to a method.
    case 4: return "/s1/puts \"never closed";
    case 5: return std::string(255, '/');
    default: return pick({"", "/Base", "/Serial", "/Stream", "/a", "/Base/objects", "/Serial/clear", "/pc"});
    }
}

// The opening sets the heap's high-water mark: the most Serial objects at once (their stdio
// structures stay allocated for good), then the most of the largest objects. No later stretch
// between two clears can hold more.
std::string LineGenerator::opening_line() {
    const int line = opening_lines_++;
    if (line == kMostCreatesBetweenClears || line == 2 * kMostCreatesBetweenClears + 1) return "/Base/clear";
    if (line < kMostCreatesBetweenClears) return "/Serial/new p9 p10 " + std::string(kLongNameLength, 'n');
    std::string bus = "/BusInOut/new";
    for (int pin = 0; pin < kMostBusPins; ++pin) bus += std::string(" ") + kGpioPins[pin];
    return bus + " " + std::string(kLongNameLength, 'n');
}

Step LineGenerator::clear() {
    creates_since_clear_ = 0;
    return {Step::console_line, "/Base/clear"};
}

// A name of a random length (or `length`) in lower-case letters that no live object has.
std::string LineGenerator::churn_name(std::size_t length) {
    if (length == 0) length = static_cast<std::size_t>(below(static_cast<int>(kLongestChurnName))) + 1;
    for (;;) {
        std::string name;
        while (name.size() < length) name += static_cast<char>('a' + below(26));
        if (std::find(live_.begin(), live_.end(), name) == live_.end()) return name;
    }
}

// The churn opens with the most objects it ever holds, of the largest kind (a digital pin:
// 76 bytes with a name of 31 characters), then clears them: from there on the heap's
// high-water mark only grows if freed memory cannot be used again.
Step LineGenerator::churn_next() {
    if (opening_lines_ < kMostLiveObjects) {
        ++opening_lines_;
        live_.push_back(churn_name(kLongestChurnName));
        return {Step::console_line, "/DigitalInOut/new LED1 " + live_.back()};
    }
    if (opening_lines_ == kMostLiveObjects) {
        ++opening_lines_;
        live_.clear();
        return {Step::console_line, "/Base/clear"};
    }
    const int roll = below(1000);
    if (roll < 1) {
        live_.clear();
        return {Step::console_line, "/Base/clear"};
    }
    const bool full = live_.size() >= static_cast<std::size_t>(kMostLiveObjects);
    if (!live_.empty() && (full || roll < 300)) {
        const std::size_t at = static_cast<std::size_t>(below(static_cast<int>(live_.size())));
        const std::string name = live_[at];
        live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(at));
        return {Step::console_line, "/" + name + "/delete"};
    }
    if (live_.empty() || roll < 620) {
        live_.push_back(churn_name());
        const std::string& name = live_.back();
        switch (below(6)) {
        case 0: return {Step::console_line, "/DigitalOut/new " + pin() + " " + name};
        case 1: return {Step::console_line, "/DigitalIn/new " + pin() + " " + name};
        case 2: return {Step::console_line, "/Timer/new " + name};
        case 3: return {Step::console_line, std::string("/AnalogIn/new ") + pick({"p15", "p16", "p17", "p19", "p20"}) + " " + name};
        case 4: return {Step::console_line, std::string("/PwmOut/new ") + pick({"p21", "p22", "p23", "p24"}) + " " + name};
        default: return {Step::console_line, "/DigitalInOut/new " + pin() + " " + name};
        }
    }
    const std::string& name = live_[static_cast<std::size_t>(below(static_cast<int>(live_.size())))];
    return {Step::console_line, "/" + name + "/" + pick({"read", "write 1", "read 0", "nosuch", "write 0.5"})};
}

Step LineGenerator::next() {
    if (mix_ == Mix::churn) return churn_next();
    if (opening_lines_ < kOpeningLines) return {Step::console_line, opening_line()};
    // A getc only on a port that has just been made and sent one byte.
    switch (pending_step_) {
    case 1: pending_step_ = 2; return {Step::probe_request, "uart 1 send " + pending_};
    case 2: pending_step_ = 3; return {Step::console_line, "/getter/getc"};
    case 3: pending_step_ = 0; return {Step::console_line, "/getter/delete"};
    default: break;
    }
    if (creates_since_clear_ == kMostCreatesBetweenClears) return clear();
    const int roll = below(1000);
    if (roll < 3) {
        ++creates_since_clear_;
        pending_step_ = 1;
        pending_ = std::string(1, static_cast<char>('A' + below(26)));
        return {Step::console_line, "/Serial/new p13 p14 getter"};
    }
    if (roll < 4 && fatal_stops_) return {Step::console_line, pick(kFatalLines)};
    if (roll < 20) return clear();
    if (roll < 300) {
        ++creates_since_clear_;
        return {Step::console_line, create()};
    }
    if (roll < 850) return {Step::console_line, use()};
    return {Step::console_line, noise()};
}

}  // namespace soak
