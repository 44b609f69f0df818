#ifndef KESTREVANE_TESTS_UNIT_TOOLS_CLI_SESSION_H
#define KESTREVANE_TESTS_UNIT_TOOLS_CLI_SESSION_H

// A program on a pseudo-terminal, as a person at a terminal runs it: keys typed, the screen read.

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

namespace kestrevane::testing {

constexpr auto kHangGuard = std::chrono::seconds(30);  // only against a session that hangs

class Session {
public:
    // Runs `argv` on a fresh pseudo-terminal, with `environment` ("NAME=value") added.
    Session(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
        pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            setenv("TERM", "vt100", 1);
            for (const std::string& entry : environment) {
                std::size_t equals = entry.find('=');
                setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
            }
            std::vector<char*> arguments;
            for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
            arguments.push_back(nullptr);
            execv(arguments[0], arguments.data());
            _exit(127);
        }
    }
    Session(Session&& other) noexcept
        : pid_(std::exchange(other.pid_, -1)), terminal_(std::exchange(other.terminal_, -1)), ended_(other.ended_),
          screen_(std::move(other.screen_)), seen_(other.seen_) {}
    Session& operator=(Session&&) = delete;
    ~Session() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (terminal_ >= 0) close(terminal_);
    }

    void type(const std::string& keys) {
        ssize_t put = write(terminal_, keys.data(), keys.size());
        (void)put;
    }

    // Keys typed at a prompt the user sees. The prompt must only show once the editor holds the
    // terminal (no line mode, no kernel echo): a key typed in the kernel's line mode would be
    // echoed twice, and an end of input there would be lost.
    bool type_at_prompt(const std::string& keys, const std::string& prompt = "kv> ") {
        if (!shows(prompt)) return false;
        termios settings{};
        if (tcgetattr(terminal_, &settings) != 0 || (settings.c_lflag & (ICANON | ECHO)) != 0) {
            screen_ += "\n[the prompt showed while the terminal was in line mode]";
            return false;
        }
        type(keys);
        return true;
    }

    // Keys typed once the terminal turns them into signals (the editor has let it go, while a
    // line is on its way): a Ctrl-C typed earlier would be a key for the editor.
    bool type_as_signal(const std::string& keys) {
        auto give_up = std::chrono::steady_clock::now() + kHangGuard;
        termios settings{};
        while (tcgetattr(terminal_, &settings) == 0 && (settings.c_lflag & ISIG) == 0) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            usleep(1000);
        }
        type(keys);
        return true;
    }

    // Reads the screen until `text` shows after what earlier waits consumed.
    bool shows(const std::string& text, std::chrono::seconds guard = kHangGuard) {
        auto give_up = std::chrono::steady_clock::now() + guard;
        while (screen_.find(text, seen_) == std::string::npos) {
            if (std::chrono::steady_clock::now() > give_up || !read_some()) return false;
        }
        seen_ = screen_.find(text, seen_) + text.size();
        return true;
    }

    // Waits for the session to end after an end of input was typed, reading what it still prints.
    int end_status() { return reap(true); }

    const std::string& screen() const { return screen_; }
    pid_t pid() const { return pid_; }

    // The terminal closes, as when its window is closed: the session gets SIGHUP.
    void hang_up() {
        close(terminal_);
        terminal_ = -1;
    }

    // Waits for the session to end on its own (after a hang-up nothing can be read).
    int wait_for_end() { return reap(false); }

private:
    // Waits for the process to end, reading the terminal meanwhile when it can still be read;
    // one that outlives the hang guard is killed.
    int reap(bool reading) {
        auto give_up = std::chrono::steady_clock::now() + kHangGuard;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > give_up) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            if (reading) read_some();
            else usleep(10000);
        }
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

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

}  // namespace kestrevane::testing

#endif
