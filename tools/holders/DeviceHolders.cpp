#include "tools/holders/DeviceHolders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

namespace kestrevane {
namespace {

std::string link_target(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// Every other process one of whose descriptors (its /proc path) `held` accepts.
std::vector<DeviceHolder> holders_where(const std::function<bool(const std::string& descriptor)>& held) {
    std::vector<DeviceHolder> found;
    std::unique_ptr<DIR, int (*)(DIR*)> processes(opendir("/proc"), closedir);
    if (!processes) return found;
    const pid_t self = getpid();
    while (const dirent* entry = readdir(processes.get())) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == self) continue;
        const std::string process = "/proc/" + std::string(entry->d_name);
        std::unique_ptr<DIR, int (*)(DIR*)> descriptors(opendir((process + "/fd").c_str()), closedir);
        if (!descriptors) continue;
        while (const dirent* fd = readdir(descriptors.get())) {
            if (fd->d_name[0] == '.' || !held(process + "/fd/" + fd->d_name)) continue;
            const std::string program = link_target(process + "/exe");
            found.push_back({static_cast<pid_t>(pid), program.substr(program.rfind('/') + 1)});
            break;
        }
    }
    return found;
}

}  // namespace

std::vector<DeviceHolder> holders_of(dev_t device) {
    return holders_where([device](const std::string& descriptor) {
        struct stat status {};
        return stat(descriptor.c_str(), &status) == 0 && S_ISCHR(status.st_mode) && status.st_rdev == device;
    });
}

std::vector<DeviceHolder> pty_master_holders(int index) {
    return holders_where([index](const std::string& descriptor) {
        const std::string target = link_target(descriptor);
        if (target != "/dev/ptmx" && target != "/dev/pts/ptmx") return false;
        // The master's pseudo-terminal number is in its fdinfo.
        std::string info = descriptor;
        info.replace(info.rfind("/fd/"), 4, "/fdinfo/");
        std::ifstream fields(info);
        for (std::string field; fields >> field;) {
            if (field == "tty-index:") {
                int held = -1;
                return fields >> held && held == index;
            }
        }
        return false;
    });
}

std::string described(const std::vector<DeviceHolder>& holders) {
    std::string text;
    for (const DeviceHolder& holder : holders) {
        text += (text.empty() ? "" : ", ") + holder.program + " (pid " + std::to_string(holder.pid) + ")";
    }
    return text;
}

}  // namespace kestrevane
