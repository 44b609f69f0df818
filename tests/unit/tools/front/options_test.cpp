/*
 * Pins down how the two engines' command lines are parsed: which words are options, which are
 * values and which are the image. The parser returns its outcome as data, with an error, an answer
 * to print or the options, so the tests call it directly and start no engine. The same parser
 * serves both engines, and the CommandLine passed along decides whether an image is wanted and
 * whether --gdb exists.
 */
#include "tools/front/Options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrevane::testing {
namespace {

using front::CommandLine;
using front::parse_options;
using front::ParsedOptions;

using Arguments = std::vector<std::string>;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// With this line a positional word is required, and just one is taken; kNative has no name for one
// and refuses even a lone word. The last value differs as --gdb does, which is taken here and
// refused there.
const CommandLine kEmulator{"kestrevane-emu", "IMAGE", "the image", true};
const CommandLine kNative{"kestrevane-sim", "", "", false};

// What a command line must give, in the order the rows below are written. The defaults show in the
// row with the image alone: real clock, no probe, no pseudo-terminal, and the debugger attached,
// so --no-debugger is what turns that field false.
struct Accepted {
    Arguments arguments;
    bool pty;
    std::string pty_link;
    std::string probe_path;
    bool virtual_clock;
    bool debugger_attached;
    bool show_lcd;
    Arguments positional;
};

TEST(OptionsTest, AcceptedCommandLines) {
    const Accepted cases[] = {
        {{"i"}, false, "", "", false, true, false, {"i"}},
        {{"--clock", "virtual", "i"}, false, "", "", true, true, false, {"i"}},
        {{"--clock=real", "i"}, false, "", "", false, true, false, {"i"}},
        {{"--probe", "/tmp/p.sock", "--pty", "i"}, true, "", "/tmp/p.sock", false, true, false, {"i"}},
        {{"--probe=/tmp/p.sock", "i"}, false, "", "/tmp/p.sock", false, true, false, {"i"}},
        {{"--no-debugger", "--show-lcd", "i"}, false, "", "", false, false, true, {"i"}},
        // A fixed path for the pseudo-terminal, in both spellings.
        {{"--pty", "/tmp/kv-board", "i"}, true, "/tmp/kv-board", "", false, true, false, {"i"}},
        {{"i", "--pty=/tmp/kv-board"}, true, "/tmp/kv-board", "", false, true, false, {"i"}},
        // A lone word after --pty is the image, which is wanted, not a PATH.
        {{"--pty", "image.elf"}, true, "", "", false, true, false, {"image.elf"}},
        // Options around the image, and "--" for an image whose name starts with a dash.
        {{"image.elf", "--clock", "virtual"}, false, "", "", true, true, false, {"image.elf"}},
        {{"--clock", "virtual", "--", "--odd.bin"}, false, "", "", true, true, false, {"--odd.bin"}},
        {{"-"}, false, "", "", false, true, false, {"-"}},
        // The last --clock wins, as usual for repeated options.
        {{"--clock", "virtual", "--clock", "real", "i"}, false, "", "", false, true, false, {"i"}},
    };
    for (const Accepted& c : cases) {
        const ParsedOptions parsed = parse_options(c.arguments, kEmulator);
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // A command line that starts a run leaves both texts empty; either one filled would mean
        // there is something to print instead.
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.answer, "");
        EXPECT_EQ(parsed.options.pty, c.pty);
        EXPECT_EQ(parsed.options.pty_link, c.pty_link);
        EXPECT_EQ(parsed.options.probe_path, c.probe_path);
        EXPECT_EQ(parsed.options.virtual_clock, c.virtual_clock);
        EXPECT_EQ(parsed.options.debugger_attached, c.debugger_attached);
        EXPECT_EQ(parsed.options.show_lcd, c.show_lcd);
        EXPECT_EQ(parsed.options.positional, c.positional);
    }
}

// The expected text need only occur in the message, so most rows ask just that the option or word
// at fault is named. An option without its value and one with an empty value after "=" are refused
// alike.
TEST(OptionsTest, RefusedCommandLinesNameTheProblem) {
    const struct {
        Arguments arguments;
        // A reference to one of the two constants above, so a row picks its engine without copying
        // the description.
        const CommandLine& line;
        std::string error;
    } cases[] = {
        {{"--clock"}, kNative, "--clock"},
        {{"--clock", "fast"}, kNative, "--clock: takes real or virtual, not 'fast'"},
        {{"--clock="}, kNative, "--clock"},
        {{"--probe"}, kNative, "--probe"},
        {{"--probe="}, kNative, "--probe"},
        {{"--verbose"}, kNative, "--verbose"},
        {{"-x"}, kNative, "-x"},
        {{"-p", "/dev/pts/3"}, kNative, "-p"},
        {{"image.elf"}, kNative, "image.elf"},
        {{"--", "image.elf"}, kNative, "image.elf"},
        {{}, kEmulator, "IMAGE is required"},
        {{"a.elf", "b.elf"}, kEmulator, "IMAGE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ParsedOptions parsed = parse_options(c.arguments, c.line);
        EXPECT_THAT(parsed.error, HasSubstr(c.error));
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << "one line";
    }
}

// The spelling follows --pty, whose PATH is optional: a word with a leading dash must not be
// swallowed as that path, or no help would come. Help also needs no image, and neither does
// --version for the emulator, which otherwise requires one.
TEST(OptionsTest, HelpAndVersionAreAnswersNotRuns) {
    for (const char* spelling : {"--help", "-h"}) {
        const ParsedOptions parsed = parse_options({"--pty", spelling}, kNative);
        EXPECT_EQ(parsed.error, "");
        EXPECT_THAT(parsed.answer, HasSubstr("--probe PATH")) << spelling;
        EXPECT_THAT(parsed.answer, HasSubstr("--pty [PATH]")) << spelling;
    }
    EXPECT_THAT(parse_options({"--version"}, kEmulator).answer, StartsWith("kestrevane-emu "));
}

// -1 stands for no --gdb at all, because 0 is a value the option accepts. The highest port taken
// is 65535.
TEST(OptionsTest, GdbPortIsANumberAndNoneWithoutTheOption) {
    const struct {
        Arguments arguments;
        int port;
    } cases[] = {{{"i"}, -1}, {{"--gdb", "3333", "i"}, 3333}, {{"--gdb=0", "i"}, 0}, {{"image.elf", "--gdb", "65535"}, 65535}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ParsedOptions parsed = parse_options(c.arguments, kEmulator);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.gdb_port, c.port);
    }
    // In turn: a word that is no number, one above the highest port, a negative number that would
    // read as "no option", digits with a letter behind them, and an empty value.
    for (const Arguments& refused : std::vector<Arguments>{{"--gdb", "i"}, {"--gdb", "65536", "i"}, {"--gdb=-1", "i"},
                                                             {"--gdb", "3333x", "i"}, {"--gdb=", "i"}}) {
        EXPECT_THAT(parse_options(refused, kEmulator).error, HasSubstr("--gdb")) << ::testing::PrintToString(refused);
    }
}

TEST(OptionsTest, OnlyAnEngineThatServesGdbShowsTheOption) {
    EXPECT_THAT(parse_options({"--help"}, kEmulator).answer, HasSubstr("--gdb PORT"));
    EXPECT_EQ(parse_options({"--help"}, kNative).answer.find("--gdb"), std::string::npos);
    // The whole message is compared here: the native engine knows the option and says whose it is,
    // instead of calling it unknown.
    EXPECT_EQ(parse_options({"--gdb", "3333"}, kNative).error, "option '--gdb' is kestrevane-emu's: it debugs the ARM image");
}

}  // namespace
}  // namespace kestrevane::testing
