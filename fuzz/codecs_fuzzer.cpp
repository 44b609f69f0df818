// The argument and result codecs alone: every decoder from every argument position of the
// input, in blocks of the exact size, with the bounds each one promises checked.

#include <cstdio>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "rpc/codecs.h"
#include "rpc/rpc.h"

using namespace kestrevane;

namespace {

// The longest texts of "%i", "%hu" and "%.17g" of a finite float.
constexpr std::size_t kIntTextMax = 11;
constexpr std::size_t kShortTextMax = 5;
constexpr std::size_t kFloatTextMax = 23;

constexpr uint32_t kFirstPortPin = 0x2009C000;
constexpr uint32_t kPortPinCount = 5 * 32;

void require(bool holds, const char* what) {
    if (holds) return;
    dprintf(2, "codec broke its promise: %s\n", what);
    std::abort();
}

struct Text {
    const char* begin;
    const char* end;  // the NUL
    bool holds(const char* p) const { return p >= begin && p <= end; }
};

bool is_port_pin_or_nc(PinName pin) {
    if (pin == NC) return true;
    const uint32_t value = static_cast<uint32_t>(pin);
    return value >= kFirstPortPin && value < kFirstPortPin + kPortPinCount;
}

void decode_at(const Text& text, const char* at, char* result) {
    const char* next = nullptr;

    const int i = parse_arg<int>(at, &next);
    require(text.holds(next), "int cursor left the text");
    write_result<int>(i, result);
    require(std::strlen(result) <= kIntTextMax, "int text too long");

    const unsigned short u = parse_arg<unsigned short>(at, &next);
    require(text.holds(next), "unsigned short cursor left the text");
    write_result<unsigned short>(u, result);
    require(std::strlen(result) <= kShortTextMax, "unsigned short text too long");

    const float f = parse_arg<float>(at, &next);
    require(text.holds(next), "float cursor left the text");
    write_result<float>(f, result);
    require(std::strlen(result) <= kFloatTextMax, "float text too long");

    const PinName pin = parse_arg<PinName>(at, &next);
    require(text.holds(next), "pin cursor left the text");
    require(is_port_pin_or_nc(pin), "pin neither a port pin nor NC");

    const char* string = parse_arg<const char*>(at, &next);
    if (string != nullptr) {
        require(std::strlen(string) <= static_cast<std::size_t>(text.end - at), "string longer than its text");
        write_result<const char*>(string, result);
        delete[] string;
    }

    if (*at != '\0') {
        parse_char(at, &next);
        require(text.holds(next), "character cursor left the text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Argument texts are the rest of a command line, which the loop cuts at 255 characters.
    size = std::min(size, kResultBufferSize - 1);
    std::unique_ptr<char[]> copy(new char[size + 1]);
    std::memcpy(copy.get(), data, size);
    copy[size] = '\0';
    const Text text{copy.get(), copy.get() + std::strlen(copy.get())};
    std::unique_ptr<char[]> result(new char[kResultBufferSize]);

    // Every position the adapters' cursor can reach, and a few it cannot.
    for (const char* at = text.begin; at <= text.end; ++at) {
        const char* argument = next_arg(at);
        require(text.holds(argument), "next_arg left the text");
        decode_at(text, argument, result.get());
        decode_at(text, at, result.get());
    }
    return 0;
}
