#include <cstddef>
#include <cstdint>

#include "rpc/Base.h"
#include "rpc/rpc.h"

namespace kestrevane {

namespace {

constexpr std::size_t kWordSize = 32;  // name and method: 31 characters and the NUL
constexpr int kTooLong = -1;

// The characters that end a word, as one flag bit per set in a table by character code: every
// stop lies below 64, and the terminating NUL ends every word. A table look-up per character
// costs less than a search of the stops.
using StopSet = uint8_t;
constexpr StopSet kNameStops = 1;
constexpr StopSet kMethodStops = 2;
constexpr unsigned kStopCodes = 64;

struct StopTable {
    StopSet flags[kStopCodes];
};

constexpr StopTable stop_table() {
    StopTable table{};
    table.flags[0] = kNameStops | kMethodStops;
    for (const char* c = "/ \n\r"; *c != '\0'; ++c) {
        table.flags[static_cast<unsigned char>(*c)] |= kNameStops;
    }
    for (const char* c = ",? \n\r"; *c != '\0'; ++c) {
        table.flags[static_cast<unsigned char>(*c)] |= kMethodStops;
    }
    return table;
}
constexpr StopTable kStops = stop_table();

bool is_stop(char c, StopSet stops) {
    const auto code = static_cast<unsigned char>(c);
    return code < kStopCodes && (kStops.flags[code] & stops) != 0;
}

// Copies the run of characters up to one of `stops` (or the end) into `word` and returns its
// length, or kTooLong for a run that the buffer cannot hold. Copied as it is scanned: strcspn
// and memcpy cost more than the word on every command.
int take_word(const char* text, StopSet stops, char (&word)[kWordSize]) {
    std::size_t length = 0;
    for (; !is_stop(text[length], stops); ++length) {
        if (length + 1 >= kWordSize) {
            return kTooLong;
        }
        word[length] = text[length];
    }
    word[length] = '\0';
    return static_cast<int>(length);
}

bool answer_nothing(char* result) {
    if (result != nullptr) {
        *result = '\0';
    }
    return false;
}

}  // namespace

// "/name/method arguments": the arguments begin at the character that ended the method.
// A line without "/" and a name lists everything; a name or method cut short would address
// something else, so an overlong one matches nothing.
bool rpc(const char* line, char* result) {
    // Only the first byte needs clearing: a word taken is NUL-terminated where it ends.
    char name[kWordSize];
    char method[kWordSize];
    name[0] = '\0';
    method[0] = '\0';
    const char* arguments = line;
    if (line[0] == '/') {
        const int name_length = take_word(line + 1, kNameStops, name);
        if (name_length == kTooLong) {
            return answer_nothing(result);
        }
        const char* after_name = line + 1 + name_length;
        if (name_length > 0 && *after_name == '/') {
            const int method_length = take_word(after_name + 1, kMethodStops, method);
            if (method_length == kTooLong) {
                return answer_nothing(result);
            }
            arguments = after_name + 1 + method_length;
        }
    }
    return Base::rpc(name, method, arguments, result);
}

}  // namespace kestrevane
