#include <cstring>

#include "rpc/Base.h"
#include "rpc/rpc.h"

namespace kestrevane {

namespace {

constexpr std::size_t kWordSize = 32;  // name and method: 31 characters and the NUL
constexpr int kTooLong = -1;

// Copies the run of characters up to one of `stops` (or the end) into `word` and returns its
// length, or kTooLong for a run that the buffer cannot hold.
int take_word(const char* text, const char* stops, char (&word)[kWordSize]) {
    const std::size_t length = std::strcspn(text, stops);
    if (length >= kWordSize) {
        return kTooLong;
    }
    std::memcpy(word, text, length);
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
    char name[kWordSize] = {};
    char method[kWordSize] = {};
    const char* arguments = line;
    if (line[0] == '/') {
        const int name_length = take_word(line + 1, "/ \n\r", name);
        if (name_length == kTooLong) {
            return answer_nothing(result);
        }
        const char* after_name = line + 1 + name_length;
        if (name_length > 0 && *after_name == '/') {
            const int method_length = take_word(after_name + 1, ",? \n\r", method);
            if (method_length == kTooLong) {
                return answer_nothing(result);
            }
            arguments = after_name + 1 + method_length;
        }
    }
    return Base::rpc(name, method, arguments, result);
}

}  // namespace kestrevane
