// The interactive session through a pseudo-terminal, as a user at a terminal sees it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/unit/tools/cli/Run.h"

namespace kestrevane {
namespace {

using ::testing::HasSubstr;

constexpr auto kHangGuard = std::chrono::seconds(30);  // only against a session that hangs

class Session {
public:
    explicit Session(const std::string& home) {
        pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("TERM", "vt100", 1);
            std::string tool = testing::tool_path();
            execl(tool.c_str(), tool.c_str(), "--sim", "repl", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Session() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(terminal_);
    }

    void type(const std::string& keys) {
        ssize_t put = write(terminal_, keys.data(), keys.size());
        (void)put;
    }

    // Keys typed at a prompt the user sees. The prompt must only show once the editor holds the
    // terminal (no line mode, no kernel echo): a key typed in the kernel's line mode would be
    // echoed twice, and an end of input there would be lost.
    bool type_at_prompt(const std::string& keys) {
        if (!shows("kv> ")) return false;
        termios settings{};
        if (tcgetattr(terminal_, &settings) != 0 || (settings.c_lflag & (ICANON | ECHO)) != 0) {
            screen_ += "\n[the prompt showed while the terminal was in line mode]";
            return false;
        }
        type(keys);
        return true;
    }

    // Reads the screen until `text` shows after what earlier waits consumed.
    bool shows(const std::string& text) {
        auto give_up = std::chrono::steady_clock::now() + kHangGuard;
        while (screen_.find(text, seen_) == std::string::npos) {
            if (std::chrono::steady_clock::now() > give_up || !read_some()) return false;
        }
        seen_ = screen_.find(text, seen_) + text.size();
        return true;
    }

    // Waits for the session to end after an end of input was typed, reading what it still prints.
    int end_status() {
        auto give_up = std::chrono::steady_clock::now() + kHangGuard;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > give_up) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            read_some();
        }
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string& screen() const { return screen_; }

private:
    bool read_some() {
        pollfd wait{terminal_, POLLIN, 0};
        if (poll(&wait, 1, 1000) < 0) return false;
        if (wait.revents == 0) return true;
        char buffer[512];
        ssize_t got = read(terminal_, buffer, sizeof buffer);
        if (got <= 0) return false;
        screen_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    pid_t pid_ = -1;
    int terminal_ = -1;
    bool ended_ = false;
    std::string screen_;
    std::size_t seen_ = 0;
};

class Repl : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::present(testing::sim_path())) GTEST_SKIP() << "kestrevane-sim not built";
        char home[] = "/tmp/kv-homeXXXXXX";
        ASSERT_NE(mkdtemp(home), nullptr);
        home_ = home;
    }
    void TearDown() override {
        if (home_.empty()) return;
        unlink((home_ + "/.kestrevane_history").c_str());
        rmdir(home_.c_str());
    }
    std::string home_;
};

TEST_F(Repl, TabCompletesClassesFunctionsObjectsAndMethodsFromTheBoard) {
    Session session(home_);
    // Class, then its function; the name typed in full.
    ASSERT_TRUE(session.type_at_prompt("/DigitalOu\tn\tLED1 led\r")) << session.screen();
    ASSERT_TRUE(session.shows("\r\nled\r\n")) << session.screen();
    // The new object is completed (the listing was refreshed after "new"), then its method.
    ASSERT_TRUE(session.type_at_prompt("/le\tw\t1\r")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("/led/r\t\r")) << session.screen();
    ASSERT_TRUE(session.shows("\r\n1\r\n")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("\x04")) << session.screen();
    EXPECT_EQ(session.end_status(), 0) << session.screen();

    std::stringstream history;
    history << std::ifstream(home_ + "/.kestrevane_history").rdbuf();
    EXPECT_THAT(history.str(), HasSubstr("/led/read"));
}

TEST_F(Repl, AnErrorIsReportedAndTheSessionGoesOn) {
    Session session(home_);
    ASSERT_TRUE(session.type_at_prompt("/t/puts " + std::string(260, 'x') + "\r")) << session.screen();
    ASSERT_TRUE(session.shows("kestrevane: the line has 268 characters")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("/Base\r")) << session.screen();
    ASSERT_TRUE(session.shows("\r\nclear objects\r\n")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("\x04")) << session.screen();
    EXPECT_EQ(session.end_status(), 0) << session.screen();
}

}  // namespace
}  // namespace kestrevane
