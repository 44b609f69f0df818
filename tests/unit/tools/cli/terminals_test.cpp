// docs/terminals.md as a user follows it: a serial terminal and a pyserial program on the
// virtual board's pseudo-terminal, at the fixed path that --pty PATH gives it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/unit/tools/cli/Run.h"
#include "tests/unit/tools/cli/Session.h"
#include "tools/client/BoardProcess.h"
#include "tools/client/Client.h"
#include "tools/client/Console.h"
#include "tools/client/ProbeLink.h"

namespace kestrevane {
namespace {

using testing::Session;
using ::testing::HasSubstr;

constexpr auto kHangGuard = std::chrono::seconds(30);  // only against a board that hangs
constexpr const char* kDocumentedPort = "/dev/ttyACM0";

// The first line of docs/terminals.md that starts with `start` (after its indent), and the
// text of the first block fenced as `fence`.
std::string document() {
    std::ifstream file(std::string(KV_DOCS) + "/terminals.md");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string command_line(const std::string& start) {
    std::string text = document();
    std::size_t at = text.find("\n    " + start);
    if (at == std::string::npos) return "";
    at += 5;
    return text.substr(at, text.find('\n', at) - at);
}

std::string fenced(const std::string& fence) {
    std::string text = document();
    std::size_t at = text.find("```" + fence + "\n");
    if (at == std::string::npos) return "";
    at += fence.size() + 4;
    return text.substr(at, text.find("```", at) - at);
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

class Terminals : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::present(testing::sim_path())) GTEST_SKIP() << "kestrevane-sim not built";
        char directory[] = "/tmp/kv-ttyXXXXXX";
        ASSERT_NE(mkdtemp(directory), nullptr);
        directory_ = directory;
        link_ = directory_ + "/board";
    }
    void TearDown() override {
        unlink(link_.c_str());
        rmdir(directory_.c_str());
    }

    // A virtual board whose console is the pseudo-terminal at link_, serving commands.
    std::unique_ptr<BoardProcess> start_board(std::vector<std::string> options = {}) {
        options.insert(options.end(), {"--pty", link_});
        auto board = std::make_unique<BoardProcess>(testing::sim_path(), options, std::chrono::milliseconds(100));
        board->wait_until_serving(HostClock::now() + kHangGuard);
        return board;
    }

    std::string directory_;
    std::string link_;
};

TEST_F(Terminals, PicocomWithTheDocumentedSettingsSeesTheAnswers) {
    if (!testing::present("/usr/bin/picocom")) GTEST_SKIP() << "picocom not installed";
    std::vector<std::string> argv = words(command_line("picocom "));
    ASSERT_FALSE(argv.empty()) << "no picocom line in terminals.md";
    ASSERT_EQ(argv.back(), kDocumentedPort);
    argv.back() = link_;
    argv.front() = "/usr/bin/picocom";
    auto board = start_board();

    Session picocom(argv, {});
    ASSERT_TRUE(picocom.shows("Terminal ready")) << picocom.screen();
    // Enter is a carriage return, as a terminal sends it; each line is echoed and each answer
    // stands on a line of its own.
    const struct {
        const char* line;
        const char* answer;
    } exchanges[] = {{"/DigitalOut/new LED1 led", "led"}, {"/led/write 1", ""}, {"/led/read", "1"}};
    for (const auto& exchange : exchanges) {
        picocom.type(std::string(exchange.line) + "\r");
        ASSERT_TRUE(picocom.shows(std::string(exchange.line) + "\r\n" + exchange.answer + "\r\n")) << picocom.screen();
    }
    picocom.type("\x01\x18");  // Ctrl-A Ctrl-X
    EXPECT_EQ(picocom.end_status(), 0) << picocom.screen();
}

TEST_F(Terminals, ThePyserialExampleRunsAsDocumented) {
    std::string example = fenced("python");
    ASSERT_THAT(example, HasSubstr("KESTREVANE_PORT")) << "no pyserial example in terminals.md";
    std::string script = directory_ + "/example.py";
    std::ofstream(script) << example;
    auto board = start_board();
    testing::Ran ran = testing::run_program("/usr/bin/python3", {script}, {"KESTREVANE_PORT=" + link_});
    unlink(script.c_str());
    if (ran.err.find("No module named 'serial'") != std::string::npos) GTEST_SKIP() << "python3-serial not installed";
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "led\n1\n") << ran.err;
}

// Over a serial port the tool sees a fatal stop as what it is, whether the board then ends (a
// debugger attached: the port goes away) or blinks its LEDs for ever.
TEST_F(Terminals, AFatalStopOverThePortIsShownAsOne) {
    const struct {
        std::vector<std::string> engine_options;
        const char* timeout;  // only a hang guard where the port goes away; the wait that tells otherwise
        const char* how;
    } cases[] = {
        {{}, testing::kHangGuardSeconds, " has gone)\n"},
        {{"--no-debugger"}, "5", " (no line end, and nothing more within 5 s)\n"},
    };
    for (const auto& c : cases) {
        auto board = start_board(c.engine_options);
        // --force: the tool would hold back a line that stops the board.
        testing::Ran ran = testing::run_tool({"--port", link_, "--force", "--timeout", c.timeout, "/DigitalOut/new LED1 led", "/AnalogIn/new p5"});
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.out, "led\n");
        // After the note that --force sends the line despite.
        EXPECT_THAT(ran.err, HasSubstr(")\nkestrevane: board stopped: pinmap not found for peripheral ("));
        EXPECT_THAT(ran.err, ::testing::EndsWith(c.how));
    }
}

// An engine run on a terminal: the fatal message gets its line end there (the shell's prompt
// would run into it), and the engine says on standard error that the board stopped.
TEST_F(Terminals, AnEngineOnATerminalEndsAFatalMessagesLine) {
    const std::string probe_path = directory_ + "/probe";
    Session engine({testing::sim_path(), "--probe", probe_path}, {});
    ProbeLink probe;
    const auto give_up = HostClock::now() + kHangGuard;
    std::optional<std::string> baud;
    while (!(baud && at_console_rate(*baud)) && HostClock::now() < give_up) {
        if (probe.connected() || probe.connect(probe_path)) baud = probe.request("uart 0 baud", give_up);
    }
    ASSERT_TRUE(baud && at_console_rate(*baud)) << engine.screen();
    engine.type("/AnalogIn/new p5\r");
    EXPECT_TRUE(engine.shows("pinmap not found for peripheral\r\n")) << engine.screen();
    EXPECT_TRUE(engine.shows("kestrevane-sim: board stopped (status 1)\r\n")) << engine.screen();
    EXPECT_EQ(engine.end_status(), 1) << engine.screen();
    unlink(probe_path.c_str());
}

// A terminal left pointed at the path finds the next board there, even after the last one was
// killed without tidying up; a file that is not a link is never replaced.
TEST_F(Terminals, ThePathStaysTheSameAcrossRestarts) {
    for (int start = 0; start < 2; ++start) {
        auto board = start_board();
        struct stat status{};
        ASSERT_EQ(lstat(link_.c_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode));
        Client client = Client::open_port(link_, testing::patient());
        EXPECT_EQ(client.call("/Timer/new t" + std::to_string(start)), "t" + std::to_string(start));
        EXPECT_EQ(client.call("/Base/objects"), "t" + std::to_string(start)) << "a fresh board each time";
    }  // killed: its pseudo-terminal does not end with the console input

    unlink(link_.c_str());
    std::ofstream(link_) << "kept\n";
    testing::Ran ran = testing::run_program(testing::sim_path(), {"--pty", link_});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "kestrevane-sim: " + link_ + " exists and is not a link: not replaced\n");
    std::ifstream kept(link_);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "kept");
}

// What terminals.md says of a restart: the terminal program on the path ends with the board.
TEST_F(Terminals, PicocomEndsWhenTheBoardEnds) {
    if (!testing::present("/usr/bin/picocom")) GTEST_SKIP() << "picocom not installed";
    std::vector<std::string> argv = words(command_line("picocom "));
    ASSERT_FALSE(argv.empty()) << "no picocom line in terminals.md";
    argv.back() = link_;
    argv.front() = "/usr/bin/picocom";
    auto board = start_board();
    Session picocom(argv, {});
    ASSERT_TRUE(picocom.shows("Terminal ready")) << picocom.screen();
    board.reset();
    EXPECT_NE(picocom.end_status(), -1) << "picocom ended on its own: " << picocom.screen();
}

// A second board at a path that leads to a running one is refused in one line, and the first
// board keeps its path.
TEST_F(Terminals, ALinkToARunningBoardIsNotTakenOver) {
    auto first = start_board();
    testing::Ran ran = testing::run_program(testing::sim_path(), {"--pty", link_});
    EXPECT_EQ(ran.status, 1);
    EXPECT_THAT(ran.err, ::testing::StartsWith("kestrevane-sim: " + link_ + " leads to the console of kestrevane-sim (pid "));
    EXPECT_THAT(ran.err, HasSubstr(", which still runs: not taken over"));
    EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << "one line";
    Client client = Client::open_port(link_, testing::patient());
    EXPECT_EQ(client.call("/Timer/new t"), "t") << "the first board is still at its path";
}

// A link whose own board has ended may lead to a pseudo-terminal number that another board has
// got since: that board was started for another path, so the stale link is replaced.
TEST_F(Terminals, AStaleLinkToAnotherBoardsTerminalIsReplaced) {
    auto other = start_board();
    char device[PATH_MAX] = {};
    ASSERT_GT(readlink(link_.c_str(), device, sizeof device - 1), 0);
    const std::string stale = directory_ + "/stale";
    ASSERT_EQ(symlink(device, stale.c_str()), 0);
    {
        BoardProcess board(testing::sim_path(), {"--pty", stale}, std::chrono::milliseconds(100));
        board.wait_until_serving(HostClock::now() + kHangGuard);
        char now_leads_to[PATH_MAX] = {};
        ASSERT_GT(readlink(stale.c_str(), now_leads_to, sizeof now_leads_to - 1), 0);
        EXPECT_NE(std::string(now_leads_to), std::string(device));
    }
    unlink(stale.c_str());
}

}  // namespace
}  // namespace kestrevane
