/*
 * Carries bytes to and from a board on a serial device. The constructor opens the terminal and
 * sets it to raw 8N1, after which send and receive work on the non-blocking descriptor and wait no
 * longer than the caller's deadline. The remaining methods drop stale input and word the errors
 * for silence or a lost device.
 */
#include "tools/client/SerialPort.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "tools/client/ClientError.h"
#include "tools/client/FdIo.h"
#include "tools/holders/DeviceHolders.h"

namespace kestrevane {
namespace {

struct BaudRate {
    int rate;
    speed_t speed;
};

constexpr BaudRate kBaudRates[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

speed_t speed_of(int baud) {
    for (const BaudRate& entry : kBaudRates) {
        if (entry.rate == baud) return entry.speed;
    }
    throw ClientError("unsupported baud rate " + std::to_string(baud));
}

void make_raw(int fd, speed_t speed) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) throw ClientError(std::strerror(errno));
    cfmakeraw(&settings);
    // Clearing CSIZE first matters, because CS8 is a value within that mask; CLOCAL then makes the
    // line ignore modem status.
    settings.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With VMIN at 0, a read that finds no data may return 0, which read_now would take for the
    // end of the stream.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) throw ClientError(std::strerror(errno));
}

}  // namespace

SerialPort::SerialPort(const std::string& device, int baud) : device_(device) {
    // Looked up before the open, so an unsupported rate fails without touching the device.
    speed_t speed = speed_of(baud);
    // Non-blocking open: a port whose modem lines are down must not hang here.
    fd_ = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw ClientError("cannot open " + device + ": " + std::strerror(errno));
    try {
        if (!isatty(fd_)) throw ClientError("not a terminal");
        make_raw(fd_, speed);
    } catch (const ClientError& error) {
        // The destructor does not run for a constructor that throws, so the descriptor is closed
        // here.
        close(fd_);
        throw ClientError("cannot open " + device + ": " + error.what());
    }
}

SerialPort::~SerialPort() { close(fd_); }

bool SerialPort::send(std::string_view bytes, HostClock::time_point deadline) {
    bool failed = false;
    if (write_all(fd_, bytes, deadline, &failed)) return true;
    if (failed) throw ClientError("cannot write to " + device_ + ": " + std::strerror(errno));
    return false;
}

std::optional<std::string> SerialPort::receive(HostClock::time_point deadline) {
    for (;;) {
        // An empty string tells the caller the deadline passed, and no value tells it the device
        // has gone. A wake-up that yields no bytes therefore waits again instead of being
        // returned.
        if (wait_readable(&fd_, 1, deadline) < 0) return std::string();
        std::optional<std::string> bytes = read_now(fd_);
        if (!bytes || !bytes->empty()) return bytes;
    }
}

// Drops only input still queued in the kernel; bytes that receive has already returned are the
// caller's to clear.
void SerialPort::discard_pending() { tcflush(fd_, TCIFLUSH); }

std::string SerialPort::why_no_answer() const {
    struct stat status {};
    if (fstat(fd_, &status) != 0) return "";
    const std::string others = described(holders_of(status.st_rdev));
    return others.empty() ? "" : "; " + device_ + " is also open in " + others + ", which may take the answers";
}

void SerialPort::throw_ended(const std::string& sent) {
    // Bytes left without a line end are reported as the board's stop message; with none, only the
    // loss of the device is reported.
    if (!sent.empty()) throw BoardStopped("board stopped: " + sent + " (" + device_ + " has gone)", sent);
    throw BoardStopped(device_ + " has gone (board unplugged or reset?)", sent);
}

}  // namespace kestrevane
