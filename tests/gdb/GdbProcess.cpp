/*
 * Runs gdb as a child process and keeps in step with its script through files in a temporary
 * directory of its own. start() writes the script there, forks, and sends both output streams to a
 * file that output() can read while gdb still runs. Shell lines in the script create the files
 * reached() polls for and wait for those release() creates. running() reaps the child and stores
 * its status, which tells the other methods whether the process id may still be used.
 */
#include "tests/gdb/GdbProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kestrevane::testing {
namespace {

constexpr auto kHangGuard = std::chrono::seconds(90);
constexpr auto kPoll = std::chrono::milliseconds(10);

}  // namespace

GdbProcess::GdbProcess() {
    char directory[] = "/tmp/kestrevane-gdb-XXXXXX";
    if (mkdtemp(directory) != nullptr) directory_ = directory;
}

GdbProcess::~GdbProcess() {
    // A negative status_ means the child is not reaped yet, so the process id is still its own.
    // Waiting after the kill leaves no zombie and nothing writing into the directory removed
    // below.
    if (pid_ > 0 && status_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (!directory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

std::string GdbProcess::marker(const std::string& name) const {
    return "shell touch " + directory_ + "/" + name;
}

std::string GdbProcess::hold(const std::string& name) const {
    // 6000 sleeps of 0.01 s make the minute; after that gdb goes on even without a release.
    return "shell for i in $(seq 6000); do [ -e " + directory_ + "/" + name + " ] && break; sleep 0.01; done";
}

void GdbProcess::release(const std::string& name) {
    std::ofstream(directory_ + "/" + name) << "";
}

bool GdbProcess::start(const std::string& script) {
    const std::string gdb = KV_GDB_PROGRAM;
    const std::string image = KV_IMAGE_ELF;
    if (directory_.empty()) {
        ADD_FAILURE() << "no temporary directory";
        return false;
    }
    const std::string script_path = directory_ + "/script.gdb";
    std::ofstream(script_path) << script;
    const std::string output_path = directory_ + "/output";
    pid_ = fork();
    if (pid_ == 0) {
        const int output = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        execl(gdb.c_str(), gdb.c_str(), "-batch", "-nx", "-x", script_path.c_str(), image.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl fails, and then exit_status() gives 127. _exit keeps the child
        // from running the test process's exit handlers and flushing its copied stdio buffers.
        _exit(127);
    }
    return pid_ > 0;
}

bool GdbProcess::running() {
    if (status_ >= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // A death by signal is told apart as the shell does it: SIGKILL, 9, gives 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

bool GdbProcess::reached(const std::string& name) {
    struct stat seen {};
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (stat((directory_ + "/" + name).c_str(), &seen) != 0) {
        // Asking running() too makes a gdb that ended early fail the wait at once, not after the
        // 90 seconds.
        if (!running() || std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "gdb did not reach '" << name << "'; it printed:\n" << output();
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

void GdbProcess::interrupt() {
    if (running()) kill(pid_, SIGINT);
}

int GdbProcess::exit_status() {
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            status_ = 128 + SIGKILL;
            ADD_FAILURE() << "gdb did not end; it printed:\n" << output();
            break;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return status_;
}

std::string GdbProcess::output() const {
    std::ifstream file(directory_ + "/output");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace kestrevane::testing
