#ifndef KESTREVANE_TOOLS_HOLDERS_DEVICEHOLDERS_H
#define KESTREVANE_TOOLS_HOLDERS_DEVICEHOLDERS_H

// Which other processes hold a device open, read from /proc as fuser reads it. Processes this
// user may not look into are not seen; elsewhere than Linux nothing is.

#include <string>
#include <sys/types.h>
#include <vector>

namespace kestrevane {

struct DeviceHolder {
    pid_t pid;
    std::string program;  // its executable's file name
};

// Other processes with the character device `device` (st_rdev) open.
std::vector<DeviceHolder> holders_of(dev_t device);

// Other processes holding the master side of the pseudo-terminal /dev/pts/`index`.
std::vector<DeviceHolder> pty_master_holders(int index);

// "picocom (pid 4242)", "picocom (pid 4242), screen (pid 7)"
std::string described(const std::vector<DeviceHolder>& holders);

}  // namespace kestrevane

#endif
