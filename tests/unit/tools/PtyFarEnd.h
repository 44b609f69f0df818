#ifndef KESTREVANE_TESTS_UNIT_TOOLS_PTYFAREND_H
#define KESTREVANE_TESTS_UNIT_TOOLS_PTYFAREND_H

// A pseudo-terminal whose slave stands for a board's serial device and whose master end the
// test plays: it answers each line it reads with the next reply, or never answers at all.

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace kestrevane::testing {

class PtyFarEnd {
public:
    PtyFarEnd() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) == 0) device_ = ttyname(slave_);
    }
    ~PtyFarEnd() {
        join();
        close(master_);
        close(slave_);
    }
    PtyFarEnd(const PtyFarEnd&) = delete;
    PtyFarEnd& operator=(const PtyFarEnd&) = delete;

    const std::string& device() const { return device_; }

    // Reads one line per reply and sends the reply back, on a thread of its own.
    void answer(std::vector<std::string> replies) {
        far_end_ = std::thread([this, replies] {
            for (const std::string& reply : replies) {
                std::string line;
                char byte = 0;
                while (byte != '\n') {
                    pollfd wait{master_, POLLIN, 0};
                    if (poll(&wait, 1, kHangGuardMs) != 1 || read(master_, &byte, 1) != 1) return;
                    line += byte;
                }
                received_.push_back(line);
                ssize_t put = write(master_, reply.data(), reply.size());
                (void)put;
            }
        });
    }

    // The lines read so far, each with its line feed; waits for the replies to be used up.
    const std::vector<std::string>& received() {
        join();
        return received_;
    }

    // Whether anything reached this end that no reply has consumed.
    bool bytes_waiting() const {
        pollfd wait{master_, POLLIN, 0};
        return poll(&wait, 1, 0) == 1;
    }

private:
    static constexpr int kHangGuardMs = 20000;  // only against a test that hangs

    void join() {
        if (far_end_.joinable()) far_end_.join();
    }

    int master_ = -1, slave_ = -1;
    std::string device_;
    std::thread far_end_;
    std::vector<std::string> received_;
};

}  // namespace kestrevane::testing

#endif
