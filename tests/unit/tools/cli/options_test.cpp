#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tools/cli/Options.h"

namespace kestrevane::cli {
namespace {

using ::testing::ElementsAre;

TEST(Options, TheBoardAndItsSettings) {
    Options options = parse_options({"--port", "/dev/ttyACM1", "--baud", "9600", "--timeout", "0.5", "/led/read"});
    EXPECT_EQ(options.board, BoardKind::port);
    EXPECT_EQ(options.port, "/dev/ttyACM1");
    EXPECT_EQ(options.client.baud, 9600);
    EXPECT_DOUBLE_EQ(options.client.timeout.count(), 0.5);
    EXPECT_THAT(options.lines, ElementsAre("/led/read"));
}

TEST(Options, TheEmulatorTakesAnImageOnlyWhenOneIsNamed) {
    struct Case {
        std::vector<std::string> arguments;
        std::string image;
        std::vector<std::string> lines;
    } cases[] = {
        {{"--emu", "/led/read"}, "", {"/led/read"}},
        {{"--emu", "/tmp/fw.elf", "/led/read"}, "/tmp/fw.elf", {"/led/read"}},
        {{"--emu", "fw.bin", "/led/read"}, "fw.bin", {"/led/read"}},
        {{"--emu=/tmp/fw", "/led/read"}, "/tmp/fw", {"/led/read"}},
    };
    for (const Case& c : cases) {
        Options options = parse_options(c.arguments);
        EXPECT_EQ(options.board, BoardKind::emu);
        EXPECT_EQ(options.image, c.image);
        EXPECT_EQ(options.lines, c.lines);
    }
}

TEST(Options, ModesFromTheFirstWord) {
    EXPECT_EQ(parse_options({"--sim", "repl"}).mode, Mode::repl);
    Options script = parse_options({"run", "setup.kv", "--sim"});
    EXPECT_EQ(script.mode, Mode::script);
    EXPECT_EQ(script.script, "setup.kv");
    EXPECT_EQ(script.board, BoardKind::sim);
    EXPECT_THAT(parse_options({"--", "--odd", ""}).lines, ElementsAre("--odd", ""));
}

TEST(Options, Misuse) {
    for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
             {}, {"--port"}, {"--baud", "fast", "/x"}, {"--timeout", "-1", "/x"}, {"--what", "/x"},
             {"repl", "/x"}, {"run"}, {"run", "a", "b"}, {"--emu", "--port", "/dev/x", "/x"}}) {
        EXPECT_THROW(parse_options(arguments), UsageError) << ::testing::PrintToString(arguments);
    }
}

}  // namespace
}  // namespace kestrevane::cli
