#include "tools/cli/Connect.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "tools/image/firmware_file.h"

namespace kestrevane::cli {
namespace {

constexpr const char* kBuiltImage = "Kestrevane_I2cLcd.elf";

std::string own_directory() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) throw ClientError("cannot find this program's own directory");
    std::string self(path, static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/'));
}

}  // namespace

Client connect(const Options& options) {
    switch (options.board) {
        case BoardKind::sim:
            return Client::start_board(own_directory() + "/kestrevane-sim", {}, options.client);
        case BoardKind::emu: {
            std::string directory = own_directory();
            std::string image = options.image.empty() ? directory + "/" + kBuiltImage : options.image;
            std::vector<uint8_t> bytes;
            std::string unreadable = image::read_image(image, bytes);
            if (!unreadable.empty()) throw UsageError(image + ": " + unreadable);
            return Client::start_board(directory + "/kestrevane-emu", {image}, options.client);
        }
        case BoardKind::port:
            break;
    }
    const char* configured = options.port.empty() ? std::getenv("KESTREVANE_PORT") : options.port.c_str();
    return Client::open_port(find_port(configured), options.client);
}

}  // namespace kestrevane::cli
