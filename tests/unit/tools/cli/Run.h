#ifndef KESTREVANE_TESTS_UNIT_TOOLS_CLI_RUN_H
#define KESTREVANE_TESTS_UNIT_TOOLS_CLI_RUN_H

// Runs the tool as a user would and collects what it printed.

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tools/client/Client.h"

namespace kestrevane::testing {

// The answer timeout of runs against a virtual board: only a guard against a board that hangs,
// since a loaded machine may take seconds to start one.
constexpr const char* kHangGuardSeconds = "30";
inline ClientOptions patient() { return ClientOptions{std::chrono::seconds(30)}; }

struct Ran {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

inline std::string tool_path() { return KV_TOOL; }
inline std::string bin_directory() {
    std::string tool = tool_path();
    return tool.substr(0, tool.rfind('/'));
}
inline bool present(const std::string& path) { return access(path.c_str(), X_OK) == 0; }
inline std::string sim_path() { return bin_directory() + "/kestrevane-sim"; }
inline std::string emu_path() { return bin_directory() + "/kestrevane-emu"; }
inline std::string image_path() { return bin_directory() + "/Kestrevane_I2cLcd.elf"; }

// Runs `program` with its standard input on `input` (a file; /dev/null by default).
// `environment` entries ("NAME=value") are added to its environment; "NAME" alone removes it.
inline Ran run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment = {}, const std::string& input = "/dev/null") {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    const std::string& tool = program;
    pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& entry : environment) {
            std::size_t equals = entry.find('=');
            if (equals == std::string::npos) unsetenv(entry.c_str());
            else setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        }
        int in = open(input.c_str(), O_RDONLY);
        dup2(in, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    Ran ran;
    pollfd fds[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[] = {&ran.out, &ran.err};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (poll(fds, 2, -1) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[1024];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

inline Ran run_tool(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
    return run_program(tool_path(), arguments, environment);
}

}  // namespace kestrevane::testing

#endif
