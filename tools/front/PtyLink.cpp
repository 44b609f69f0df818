#include "tools/front/PtyLink.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "tools/holders/DeviceHolders.h"

namespace front {
namespace {

std::string link_target(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// The path a running engine was given with --pty, made absolute from its working folder.
std::string pty_path_of(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> words;
    for (std::string word; std::getline(file, word, '\0');) words.push_back(word);
    std::string given;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--pty" && i + 1 < words.size()) given = words[i + 1];
        else if (words[i].rfind("--pty=", 0) == 0) given = words[i].substr(6);
    }
    if (given.empty() || given[0] == '/') return given;
    return link_target("/proc/" + std::to_string(pid) + "/cwd") + "/" + given;
}

std::string absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char here[PATH_MAX];
    return getcwd(here, sizeof here) ? std::string(here) + "/" + path : path;
}

// The engines that hold the master side of `device` (a /dev/pts/N) and were given `path` for
// it: boards still running on that link. A board elsewhere that got the same pts number after
// the link's own board ended does not count: the link is stale.
std::vector<kestrevane::DeviceHolder> boards_on(const std::string& device, const std::string& path) {
    constexpr const char* kPts = "/dev/pts/";
    std::vector<kestrevane::DeviceHolder> boards;
    if (device.rfind(kPts, 0) != 0) return boards;
    const std::string number = device.substr(std::strlen(kPts));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return boards;
    for (const kestrevane::DeviceHolder& holder : kestrevane::pty_master_holders(std::stoi(number))) {
        if (holder.program.rfind("kestrevane", 0) == 0 && pty_path_of(holder.pid) == absolute(path)) {
            boards.push_back(holder);
        }
    }
    return boards;
}

}  // namespace

std::string make_pty_link(const std::string& path, const std::string& device) {
    struct stat status{};
    if (lstat(path.c_str(), &status) == 0 && !S_ISLNK(status.st_mode)) {
        return path + " exists and is not a link: not replaced";
    }
    // A link left by a board that has ended is replaced; one that leads to a running board's
    // console is not, or that board would lose its fixed path (and this one delete it on exit).
    const std::string target = link_target(path);
    const std::vector<kestrevane::DeviceHolder> running = target.empty() ? std::vector<kestrevane::DeviceHolder>{}
                                                                          : boards_on(target, path);
    if (!running.empty()) {
        return path + " leads to the console of " + kestrevane::described(running) +
               ", which still runs: not taken over (end that board first, or give another path)";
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
