/*
 * Chooses the device path for a connection: a non-empty configured value is returned as given,
 * without a look at the file system, and otherwise the directory must hold exactly one name
 * starting with ttyACM.
 */
#include <dirent.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tools/client/Client.h"

namespace kestrevane {

std::string find_port(const char* configured, const std::string& device_directory) {
    if (configured != nullptr && *configured != '\0') return configured;
    std::vector<std::string> found;
    std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(device_directory.c_str()), closedir);
    // A directory that cannot be opened counts as one without matches and ends in the same "no
    // board found" error.
    if (directory) {
        while (dirent* entry = readdir(directory.get())) {
            std::string name = entry->d_name;
            if (name.rfind("ttyACM", 0) == 0) found.push_back(device_directory + "/" + name);
        }
    }
    // readdir promises no order, so sorting keeps the list in the error message stable.
    std::sort(found.begin(), found.end());
    if (found.size() == 1) return found.front();
    if (found.empty()) {
        throw ClientError("no board found (no " + device_directory +
                          "/ttyACM*): name its port with --port or KESTREVANE_PORT");
    }
    std::string names;
    for (const std::string& port : found) names += (names.empty() ? "" : " ") + port;
    throw ClientError("several boards found (" + names + "): choose one with --port or KESTREVANE_PORT");
}

}  // namespace kestrevane
