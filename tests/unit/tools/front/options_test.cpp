#include "tools/front/Options.h"

#include <gtest/gtest.h>

namespace kestrevane::testing {
namespace {

using front::parse_options;
using front::ParsedOptions;

using Arguments = std::vector<std::string>;

struct Accepted {
    Arguments arguments;
    bool pty;
    std::string probe_path;
    bool virtual_clock;
    bool debugger_attached;
    bool show_lcd;
    Arguments positional;
};

TEST(OptionsTest, AcceptedCommandLines) {
    const Accepted cases[] = {
        {{}, false, "", false, true, false, {}},
        {{"--clock", "virtual"}, false, "", true, true, false, {}},
        {{"--clock=real"}, false, "", false, true, false, {}},
        {{"--probe", "/tmp/p.sock", "--pty"}, true, "/tmp/p.sock", false, true, false, {}},
        {{"--probe=/tmp/p.sock"}, false, "/tmp/p.sock", false, true, false, {}},
        {{"--no-debugger", "--show-lcd"}, false, "", false, false, true, {}},
        // Options around the image, and "--" for an image whose name starts with a dash.
        {{"image.elf", "--clock", "virtual"}, false, "", true, true, false, {"image.elf"}},
        {{"--clock", "virtual", "--", "--odd.bin"}, false, "", true, true, false, {"--odd.bin"}},
        {{"-"}, false, "", false, true, false, {"-"}},
        // The last --clock wins, as usual for repeated options.
        {{"--clock", "virtual", "--clock", "real"}, false, "", false, true, false, {}},
    };
    for (const Accepted& c : cases) {
        const ParsedOptions parsed = parse_options(c.arguments, true);
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(parsed.error, "");
        EXPECT_FALSE(parsed.options.help);
        EXPECT_EQ(parsed.options.pty, c.pty);
        EXPECT_EQ(parsed.options.probe_path, c.probe_path);
        EXPECT_EQ(parsed.options.virtual_clock, c.virtual_clock);
        EXPECT_EQ(parsed.options.debugger_attached, c.debugger_attached);
        EXPECT_EQ(parsed.options.show_lcd, c.show_lcd);
        EXPECT_EQ(parsed.options.positional, c.positional);
    }
}

TEST(OptionsTest, RefusedCommandLinesNameTheProblem) {
    const struct {
        Arguments arguments;
        bool takes_positional;
        std::string error;
    } cases[] = {
        {{"--clock"}, true, "option '--clock' needs a value"},
        {{"--clock", "fast"}, true, "option '--clock' takes 'real' or 'virtual', not 'fast'"},
        {{"--clock="}, true, "option '--clock' takes 'real' or 'virtual', not ''"},
        {{"--probe"}, true, "option '--probe' needs a value"},
        {{"--probe="}, true, "option '--probe' needs a path"},
        {{"--pty=yes"}, true, "option '--pty' takes no value"},
        {{"--no-debugger=1"}, true, "option '--no-debugger' takes no value"},
        {{"--verbose"}, true, "unknown option '--verbose'"},
        {{"-x"}, true, "unknown option '-x'"},
        {{"--gdb"}, true, "option '--gdb' needs a value"},
        {{"--gdb", "65536"}, true, "option '--gdb' takes a TCP port from 0 to 65535, not '65536'"},
        {{"--gdb=-1"}, true, "option '--gdb' takes a TCP port from 0 to 65535, not '-1'"},
        {{"--gdb", "3333x"}, true, "option '--gdb' takes a TCP port from 0 to 65535, not '3333x'"},
        {{"--gdb="}, true, "option '--gdb' takes a TCP port from 0 to 65535, not ''"},
        {{"image.elf"}, false, "unexpected argument 'image.elf'"},
        {{"--", "image.elf"}, false, "unexpected argument 'image.elf'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(parse_options(c.arguments, c.takes_positional).error, c.error);
    }
}

TEST(OptionsTest, GdbPortIsANumberAndNoneWithoutTheOption) {
    const struct {
        Arguments arguments;
        int port;
    } cases[] = {{{}, -1}, {{"--gdb", "3333"}, 3333}, {{"--gdb=0"}, 0}, {{"image.elf", "--gdb", "65535"}, 65535}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ParsedOptions parsed = parse_options(c.arguments, true);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.gdb_port, c.port);
    }
}

TEST(OptionsTest, OnlyAnEngineThatServesGdbShowsTheOption) {
    EXPECT_NE(front::usage("kestrevane-emu", "IMAGE", true).find("--gdb PORT"), std::string::npos);
    EXPECT_EQ(front::usage("kestrevane-sim", "", false).find("--gdb"), std::string::npos);
}

TEST(OptionsTest, HelpIsAskedForInEitherSpelling) {
    for (const char* spelling : {"--help", "-h"}) {
        const ParsedOptions parsed = parse_options({"--pty", spelling}, false);
        EXPECT_EQ(parsed.error, "");
        EXPECT_TRUE(parsed.options.help) << spelling;
    }
}

}  // namespace
}  // namespace kestrevane::testing
