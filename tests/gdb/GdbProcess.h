#ifndef KESTREVANE_TESTS_GDB_GDB_PROCESS_H
#define KESTREVANE_TESTS_GDB_GDB_PROCESS_H

// gdb-multiarch in batch mode on the firmware's .elf, running a script of commands; what it
// prints is kept. A script tells the test where it has got to with "shell touch FILE" lines
// (marker()), and the test waits for them; hold() lines make gdb wait for the test. Every wait has a generous limit.

#include <string>
#include <sys/types.h>

namespace kestrevane::testing {

class GdbProcess {
public:
    GdbProcess();
    ~GdbProcess();
    GdbProcess(const GdbProcess&) = delete;
    GdbProcess& operator=(const GdbProcess&) = delete;

    // The gdb command that creates the marker `name`.
    std::string marker(const std::string& name) const;
    // The gdb command that waits until the test calls release(name) (at most a minute).
    std::string hold(const std::string& name) const;
    void release(const std::string& name);
    // Starts gdb on the image's .elf with `script`; false with a test failure if it cannot.
    bool start(const std::string& script);
    // Waits until the script has passed marker(name).
    bool reached(const std::string& name);
    // Ctrl-C: gdb interrupts the target it is running.
    void interrupt();
    // Waits for gdb to end: its exit status; killed (and the test failed) if it does not.
    int exit_status();
    std::string output() const;

private:
    bool running();

    std::string directory_;
    pid_t pid_ = -1;
    int status_ = -1;
};

}  // namespace kestrevane::testing

#endif
