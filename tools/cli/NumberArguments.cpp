/*
 * Works out which numbers a method takes and compares each typed word with what the board's codecs
 * make of it. number_arguments() picks the kinds by method name and, for "write", by the object's
 * other methods. number_note() then walks the arguments in that order and reports the first
 * mismatch.
 */
#include "tools/cli/NumberArguments.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "rpc/codecs.h"

namespace kestrevane::cli {
namespace {

bool lists(const std::vector<std::string>& methods, const char* method) {
    return std::find(methods.begin(), methods.end(), method) != methods.end();
}

// The word as typed: up to the next argument separator or the line's end.
std::string word_at(const char* start) {
    const std::string text(start);
    // Without a separator find_first_of() gives npos, and the whole rest is the word.
    return text.substr(0, text.find_first_of(" ,?\r\n"));
}

std::string number_text(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// How the kind wants its numbers, after "; METHOD takes ".
std::string wanted(NumberKind kind) {
    switch (kind) {
        case NumberKind::whole: return "a whole number";
        case NumberKind::u16: return "a whole number from 0 to 65535";
        case NumberKind::fraction: return "a fraction from 0 to 1: 0.3 for 30 %";
        case NumberKind::seconds: return "seconds: 0.001 for 1 ms";
        case NumberKind::character: return "a character's code, or the character in single quotes: 'A'";
    }
    return "";
}

}  // namespace

std::vector<NumberKind> number_arguments(const std::vector<std::string>& methods, const std::string& method) {
    using Kind = NumberKind;
    static const std::map<std::string, std::vector<Kind>> kinds = {
        {"period", {Kind::seconds}},     {"pulsewidth", {Kind::seconds}}, {"period_ms", {Kind::whole}},
        {"pulsewidth_ms", {Kind::whole}}, {"write_u16", {Kind::u16}},     {"baud", {Kind::whole}},
        {"frequency", {Kind::whole}},    {"format", {Kind::whole, Kind::whole}}, {"putc", {Kind::character}},
    };
    if (method == "write") {
        const bool level = lists(methods, "period") || lists(methods, "write_u16");  // PwmOut, AnalogOut
        return {level ? Kind::fraction : Kind::whole};
    }
    // A method with no entry gets an empty list, for which number_note() returns "" without
    // reading anything.
    auto found = kinds.find(method);
    return found == kinds.end() ? std::vector<Kind>{} : found->second;
}

std::string number_note(const std::string& method, const std::string& arguments, const std::vector<NumberKind>& kinds) {
    const char* cursor = arguments.c_str();
    for (NumberKind kind : kinds) {
        // The cursor stands where the last parse stopped, so kinds and words advance together.
        cursor = next_arg(cursor);
        const char* start = cursor;
        const std::string word = word_at(start);
        if (word.empty()) return "";  // left out: the board takes 0, as the protocol says
        double value = 0;
        const bool whole = kind != NumberKind::fraction && kind != NumberKind::seconds;
        // The parse moves `cursor` past what it could read while `start` stays at the word; the
        // text between them is what the board took.
        if (whole) value = kind == NumberKind::u16 ? parse_arg<unsigned short>(start, &cursor) : parse_arg<int>(start, &cursor);
        else value = parse_arg<float>(start, &cursor);
        const std::string read(start, static_cast<std::size_t>(cursor - start));
        const std::string takes = "; " + method + " takes " + wanted(kind);
        if (read.empty()) return "\"" + word + "\" is no number: the board reads it as 0" + takes;
        // "1.5" for a whole number reads "1" and leaves ".5"; "30%" as a fraction reads 30 and
        // leaves "%", so it is reported here and not as more than 1.
        if (read.size() < word.size()) {
            return "\"" + word + "\": the board reads " + number_text(value) + " and ignores \"" + word.substr(read.size()) +
                   "\"" + takes;
        }
        // Reached only when the word was read to its end, such as "30" for a duty cycle.
        if (kind == NumberKind::fraction && value > 1) {
            return "\"" + word + "\" is more than 1: the board takes it as 1" + takes;
        }
    }
    return "";
}

}  // namespace kestrevane::cli
