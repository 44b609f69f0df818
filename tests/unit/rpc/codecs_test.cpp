/*
 * Table-driven checks of the codecs that turn command text into typed arguments and results back
 * into text. Most parsing tests walk a table, hand each text to parse_arg or parse_char and
 * compare both the value and how far the cursor moved, since the next argument is read from where
 * the cursor stops. Tables with texts cut short go through exact(), which puts the end of the text
 * at the end of its heap block. The writing tests run the other way, through write_result, with a
 * real buffer and with a null one.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "rpc/rpc.h"

namespace kestrevane::testing {
namespace {

// The text in a heap block of exactly its size, so a read past the NUL shows under ASan.
std::unique_ptr<char[]> exact(const std::string& text) {
    // The extra byte holds the NUL, so even an empty text gives a block with one readable byte.
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

// One row for the integer and character tests. The value is a long long so that one type holds the
// results of int, unsigned short and character parsing alike; consumed is the distance from the
// start of the text to the cursor, leading white space included.
struct Decoded {
    const char* text;
    long long value;
    std::size_t consumed;
};

// Blanks are skipped, then at most one separator, then blanks again: " , 5" comes down to "5",
// while ",,5" keeps its second comma and gives ",5". Only the space counts as a blank here, so a
// tab or a newline stays in front.
TEST(NextArg, SkipsBlanksAndOneCommaOrQuestionMark) {
    const struct {
        const char* text;
        const char* rest;
    } cases[] = {
        {"5", "5"},    {" 5", "5"},   {"   5", "5"},   {",5", "5"},  {" , 5", "5"},
        {"?5", "5"},   {" ? 5", "5"}, {",,5", ",5"},   {"\t5", "\t5"}, {"", ""},
        {" ", ""},     {"\n", "\n"},
    };
    for (const auto& c : cases) {
        // The quotes around the text make leading and trailing blanks visible in a failure
        // message.
        EXPECT_STREQ(next_arg(c.text), c.rest) << '"' << c.text << '"';
    }
}

// The prefix picks the base: "017" is octal, 1 * 8 + 7 = 15. Values out of range stick at the
// limit and do not wrap: 4294967300 is 2^32 + 4 and must give 2147483647, not 4, even where the
// host's long has 64 bits. The digits beyond the limit are still consumed.
TEST(ParseInt, FollowsTheConversionRulesOfA32BitLong) {
    const Decoded cases[] = {
        {"5", 5, 1},
        {"0x1F", 31, 4},
        {"0X1f", 31, 4},
        {"017", 15, 3},
        {"-5", -5, 2},
        {"+5", 5, 2},
        {"\t 7", 7, 3},
        {"12abc", 12, 2},
        {"abc", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {"2147483647", 2147483647, 10},
        {"2147483648", 2147483647, 10},
        {"4294967300", 2147483647, 10},
        {"0xFFFFFFFF", 2147483647, 10},
        {"-2147483648", -2147483648LL, 11},
        {"-4294967300", -2147483648LL, 11},
        {"99999999999999999999999", 2147483647, 23},
    };
    for (const Decoded& c : cases) {
        // Starting from null makes sure the parser sets the cursor even when nothing converts:
        // "abc" must bring it back to the start of the text, for a distance of 0.
        const char* next = nullptr;
        EXPECT_EQ(parse_arg<int>(c.text, &next), c.value) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(next - c.text), c.consumed) << c.text;
    }
}

// The code is that of an unsigned byte: 0xE9 gives 233, not -23, and octal 777, which is 511,
// keeps its low 8 bits, 255. After the character one more position is skipped as the closing
// quote, so "'AB" consumes 3, unless the text has already ended.
TEST(ParseInt, CharacterLiteralsGiveUnsignedByteCodes) {
    const Decoded cases[] = {
        {"'A'", 65, 3},      {"'\\n'", 10, 4},   {"'\\x41'", 65, 6}, {"'\\101'", 65, 6},
        {"'\\777'", 255, 6}, {"'\\xff'", 255, 6}, {"'\xE9'", 233, 3}, {"'\\\\'", '\\', 4},
        {"'\\''", '\'', 4},  {"'A' 5", 65, 3},
        // The closing quote is skipped untested; a literal cut short stops at the NUL.
        {"'AB", 65, 3},      {"'A", 65, 2},      {"'", 0, 1},        {"'\\x4", 4, 4},
    };
    for (const Decoded& c : cases) {
        const auto text = exact(c.text);
        const char* next = nullptr;
        EXPECT_EQ(parse_arg<int>(text.get(), &next), c.value) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(next - text.get()), c.consumed) << c.text;
        // The same literals must work for unsigned short, and a null cursor pointer must be
        // accepted.
        EXPECT_EQ(parse_arg<unsigned short>(text.get(), nullptr), c.value) << c.text;
    }
}

// The host gives what the chip's 32-bit strtoul gives, then the low 16 bits are kept.
TEST(ParseUnsignedShort, WrapsTheLow16BitsOfA32BitConversion) {
    // Wrapping and saturating meet in this table. 70000 wraps to 70000 - 65536 = 4464, but
    // 4294967296 first saturates to 0xFFFFFFFF in the 32-bit step and only then loses its upper
    // half, which leaves 65535 and not 0.
    const Decoded cases[] = {
        {"65535", 65535, 5},
        {"65536", 0, 5},
        {"70000", 4464, 5},
        {"0x1FFFF", 65535, 7},
        {"-1", 65535, 2},
        {"-2", 65534, 2},
        {"4294967295", 65535, 10},
        {"4294967296", 65535, 10},        // beyond 32 bits: saturates, as on the chip
        {"-4294967295", 1, 11},           // magnitude fits 32 bits: negated modulo 2^32
        {"-4294967296", 65535, 11},
        {"99999999999999999999999", 65535, 23},
        {"-99999999999999999999999", 65535, 24},
        {"x", 0, 0},
        {"", 0, 0},
    };
    for (const Decoded& c : cases) {
        const char* next = nullptr;
        EXPECT_EQ(parse_arg<unsigned short>(c.text, &next), c.value) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(next - c.text), c.consumed) << c.text;
    }
}

// A quoted character is no number here: nothing is consumed and the value is 0. The comparison is
// exact, so each text must convert to the very float that the compiler makes of the literal.
TEST(ParseFloat, UsesTheLibraryConversionWithoutCharacterLiterals) {
    const struct {
        const char* text;
        float value;
        std::size_t consumed;
    } cases[] = {
        {"0.25", 0.25f, 4}, {"1e-3", 0.001f, 4}, {"-2.5x", -2.5f, 4}, {" 3", 3.0f, 2},
        {"", 0.0f, 0},      {"'A'", 0.0f, 0},    {"abc", 0.0f, 0},
    };
    for (const auto& c : cases) {
        const char* next = nullptr;
        EXPECT_EQ(parse_arg<float>(c.text, &next), c.value) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(next - c.text), c.consumed) << c.text;
    }
    // A float argument can therefore arrive as infinity; code that takes one cannot count on a
    // finite value.
    EXPECT_TRUE(std::isinf(parse_arg<float>("inf", nullptr)));
}

// Numeric escapes are fields of fixed width: two characters after \x, three after a backslash and
// a digit. "\x414" stops after 4 characters with 65, and "\8zz" consumes its whole field although
// 8 is no octal digit, for a value of 0. An unknown escape such as "\q" stands for the character
// itself.
TEST(ParseChar, DecodesPlainCharactersAndEscapes) {
    const Decoded cases[] = {
        {"A", 'A', 1},      {"\\a", 7, 2},        {"\\b", 8, 2},       {"\\f", 12, 2},
        {"\\n", 10, 2},     {"\\r", 13, 2},       {"\\t", 9, 2},       {"\\v", 11, 2},
        {"\\x41", 65, 4},   {"\\x4'", 4, 4},      {"\\x414", 65, 4},   {"\\101", 65, 4},
        {"\\0", 0, 2},      {"\\777", 255, 4},    {"\\8zz", 0, 4},     {"\\9", 0, 2},
        {"\\\\", '\\', 2},  {"\\\"", '"', 2},     {"\\q", 'q', 2},
        // Cut short by the end: fields end there and the cursor stops at the NUL.
        {"", 0, 0},         {"\\", 0, 1},         {"\\x", 0, 2},       {"\\x4", 4, 3},
        {"\\12", 10, 3},
    };
    for (const Decoded& c : cases) {
        const auto text = exact(c.text);
        const char* next = nullptr;
        // Where char is signed, 255 would come back as -1 without this cast.
        EXPECT_EQ(static_cast<unsigned char>(parse_char(text.get(), &next)), c.value) << c.text;
        EXPECT_EQ(static_cast<std::size_t>(next - text.get()), c.consumed) << c.text;
    }
}

struct StringCase {
    const char* text;
    const char* value;  // null: no string
    std::size_t consumed;
};

// A bare word consists of letters, digits and underscores, so "a_1b-c" ends at the dash, and a
// leading tab or a byte above ASCII starts no word. Empty quotes give null, not an empty string,
// yet the cursor still moves past both of them.
TEST(ParseString, BareWordsQuotedStringsAndNull) {
    const StringCase cases[] = {
        {"led", "led", 3},
        {"led rest", "led", 3},
        {"a_1b-c", "a_1b", 4},
        {"\"a b\"", "a b", 5},
        {"\"a, b?c\" x", "a, b?c", 8},
        {"\"a\\\"b\"", "a\"b", 6},
        {"\"\\x41\\102\"", "AB", 10},
        {"\"\\x4\"", "\x04", 5},  // a numeric escape takes only what is in front of the quote
        {"\"a\\nb\"", "a\nb", 6},
        // A quote left open ends at the line's end, without its CR/LF; a CR inside the line
        // is a character like any other.
        {"\"open\r\n", "open", 5},
        {"\"open\n", "open", 5},
        {"\"a\rb\"", "a\rb", 5},
        {"\"a\\\r\n", "a", 3},
        {"\"iogOut/new p17 a\\n\n", "iogOut/new p17 a\n", 19},
        {"\"\"", nullptr, 2},
        {"\"", nullptr, 1},
        {"", nullptr, 0},
        {".x", nullptr, 0},
        {"\tled", nullptr, 0},
        {"\xE9t\xE9", nullptr, 0},
    };
    for (const StringCase& c : cases) {
        const auto text = exact(c.text);
        const char* next = nullptr;
        // The returned string belongs to the caller and is released here with delete[].
        std::unique_ptr<const char[]> value(parse_arg<const char*>(text.get(), &next));
        if (c.value == nullptr) {
            EXPECT_EQ(value, nullptr) << c.text;
        } else {
            ASSERT_NE(value, nullptr) << c.text;
            EXPECT_STREQ(value.get(), c.value) << c.text;
        }
        EXPECT_EQ(static_cast<std::size_t>(next - text.get()), c.consumed) << c.text;
    }
}

// Nothing follows the backslash but the NUL. Taking that NUL as the escaped character would carry
// the scan beyond the block made by exact().
TEST(ParseString, LoneBackslashAtTheEndEndsTheString) {
    const auto text = exact("\"x\\");
    std::unique_ptr<const char[]> value(parse_arg<const char*>(text.get(), nullptr));
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value.get(), "x");
}

struct PinCase {
    const char* text;
    PinName pin;
};

// Port and pin combine as port * 32 + pin: "P0_40" is 40 = 1 * 32 + 8, hence P1_8, and "P4_32"
// gives 160, one past P4_31, hence NC. For the aliases single positions decide: the fourth
// character of "LxD2" selects the LED, and "p301" uses only its first two digits.
TEST(ParsePin, AliasesPortPinsAndNc) {
    const PinCase cases[] = {
        {"p5", P0_9},     {"p6", P0_8},     {"p9", P0_0},     {"p10", P0_1},   {"p18", P0_26},
        {"p19", P1_30},   {"p21", P2_5},    {"p26", P2_0},    {"p27", P0_11},  {"p28", P0_10},
        {"p30", P0_4},    {"p4", NC},       {"p31", NC},      {"p0", NC},      {"LED1", P1_18},
        {"LED2", P1_20},  {"LED3", P1_21},  {"LED4", P1_23},  {"LED5", NC},    {"USBTX", P0_2},
        {"USBRX", P0_3},  {"USBXX", NC},    {"P1_18", P1_18}, {"P0_9", P0_9},  {"P0_0", P0_0},
        {"P4_31", P4_31}, {"P5_0", NC},     {"P4_32", NC},    {"NC", NC},      {"", NC},
        {"x5", NC},       {"\tp5", NC},     {"_p5", NC},
        // Fixed positions, not the word's digits: odd but defined forms.
        {"p05", P0_9},    {"p301", P0_4},   {"P0_40", P1_8},  {"P1x18", P1_18},
        {"LxD2", P1_20},  {"UxxT", P0_2},
        // Cut short by the end of the text: a position it would read lies beyond the NUL.
        {"P", NC},        {"P1", NC},       {"P1_", NC},      {"P2_", NC},     {"P1_1", P1_1},
        {"p", NC},        {"L", NC},        {"LED", NC},      {"U", NC},       {"USB", NC},
    };
    for (const PinCase& c : cases) {
        const auto text = exact(c.text);
        const char* next = nullptr;
        EXPECT_EQ(parse_arg<PinName>(text.get(), &next), c.pin) << c.text;
    }
}

// In "P1 18,x" the blank sits where the underscore would be, and the digits behind it still count,
// giving P1_18. The cursor stops after "P1" all the same, so a following argument would start at "
// 18,x".
TEST(ParsePin, PositionsBehindTheWordStillCountButTheCursorStopsAtTheWord) {
    const char* text = "P1 18,x";
    const char* next = nullptr;
    EXPECT_EQ(parse_arg<PinName>(text, &next), P1_18);
    EXPECT_EQ(next, text + 2);
    EXPECT_EQ(parse_arg<PinName>("p21, p22", &next), P2_5);
    EXPECT_STREQ(next, ", p22");
}

TEST(WriteResult, FormatsEachType) {
    char result[kResultBufferSize];
    const struct {
        // Lambdas without captures convert to this plain pointer, which lets one table cover
        // different result types.
        void (*write)(char*);
        const char* text;
    } cases[] = {
        {[](char* r) { write_result<int>(7, r); }, "7"},
        {[](char* r) { write_result<int>(-1, r); }, "-1"},
        {[](char* r) { write_result<int>(-2147483647 - 1, r); }, "-2147483648"},
        {[](char* r) { write_result<float>(1.0f, r); }, "1"},
        {[](char* r) { write_result<float>(0.5f, r); }, "0.5"},
        {[](char* r) { write_result<float>(0.1f, r); }, "0.10000000149011612"},
        {[](char* r) { write_result<float>(3.3f, r); }, "3.2999999523162842"},
        {[](char* r) { write_result<float>(1e-10f, r); }, "1.000000013351432e-10"},
        {[](char* r) { write_result<unsigned short>(65535, r); }, "65535"},
        {[](char* r) { write_result<const char*>("led", r); }, "led"},
        {[](char* r) { write_result<const char*>(nullptr, r); }, ""},
    };
    for (const auto& c : cases) {
        // With the buffer full of Z, an empty answer can only come from a NUL that was written, as
        // the null string must do.
        std::memset(result, 'Z', sizeof result);
        c.write(result);
        EXPECT_STREQ(result, c.text);
    }
}

// A null result means that no answer is wanted: a write through it would stop the process
// with a signal, so the child must end normally.
TEST(WriteResultDeathTest, NullBufferIsLeftAlone) {
    // The statement runs in a child process. Exit code 0 shows that it got through all five calls
    // to std::exit, and the empty pattern accepts whatever stands on stderr.
    EXPECT_EXIT(
        {
            write_result<int>(7, nullptr);
            write_result<float>(1.0f, nullptr);
            write_result<unsigned short>(1, nullptr);
            write_result<const char*>("x", nullptr);
            write_result<const char*>(nullptr, nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrevane::testing
