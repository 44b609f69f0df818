#include "tools/front/PtyLink.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace front {
namespace {

std::string link_target(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

std::string make_pty_link(const std::string& path, const std::string& device) {
    struct stat status{};
    if (lstat(path.c_str(), &status) == 0 && !S_ISLNK(status.st_mode)) {
        return path + " exists and is not a link: not replaced";
    }
    // Made beside it and renamed over it, so a tool never finds the path missing or half made.
    const std::string fresh = path + ".new-" + std::to_string(getpid());
    if (symlink(device.c_str(), fresh.c_str()) != 0) {
        return "cannot make the link " + path + ": " + std::strerror(errno);
    }
    if (rename(fresh.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        unlink(fresh.c_str());
        return "cannot make the link " + path + ": " + why;
    }
    return {};
}

void remove_pty_link(const std::string& path, const std::string& device) {
    if (link_target(path) == device) {
        unlink(path.c_str());
    }
}

}  // namespace front
