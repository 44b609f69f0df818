#ifndef KESTREVANE_TOOLS_CLIENT_SERIALPORT_H
#define KESTREVANE_TOOLS_CLIENT_SERIALPORT_H

#include <string>

#include "tools/client/Transport.h"

namespace kestrevane {

// A serial device (a board's /dev/ttyACM*, or the pseudo-terminal of a virtual board run with
// --pty), opened raw: 8 data bits, no parity, one stop bit, no echo, no flow control.
class SerialPort : public Transport {
public:
    // ClientError "cannot open DEV: reason", or "unsupported baud rate N".
    SerialPort(const std::string& device, int baud);
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    const std::string& name() const override { return device_; }
    bool send(std::string_view bytes, HostClock::time_point deadline) override;
    std::optional<std::string> receive(HostClock::time_point deadline) override;
    void discard_pending() override;
    [[noreturn]] void throw_ended(const std::string& sent) override;
    std::string why_no_answer() const override;

private:
    std::string device_;
    int fd_;
};

}  // namespace kestrevane

#endif
