#ifndef KESTREVANE_BENCH_FIRMWARE_ENGINE_PROCESS_H
#define KESTREVANE_BENCH_FIRMWARE_ENGINE_PROCESS_H

// An engine (kestrevane-sim or kestrevane-emu) as its users run it: a child process whose
// console is a pair of pipes, made ready through its probe port.

#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

class EngineProcess {
public:
    // `command`: the program and its arguments; the probe option is added.
    EngineProcess(std::vector<std::string> command, std::string& error);
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Types `line` and its line feed, and reads the answer line; false if the board went away.
    bool exchange(const std::string& line, std::string& answer);

private:
    std::string probe(const std::string& request);

    pid_t pid_ = -1;
    int console_in_ = -1;   // what the board reads
    int console_out_ = -1;  // what the board writes
    int probe_ = -1;
    std::string probe_path_;
    std::string pending_;   // console bytes after the last answer
};

}  // namespace bench

#endif
