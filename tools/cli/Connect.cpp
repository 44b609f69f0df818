/*
 * Opens the board the options name. A real board is reached through a serial device; a virtual one
 * is started from an engine found in this program's own directory. For the emulator the firmware
 * image is also chosen and checked before the engine starts, so a bad file is reported as a usage
 * error.
 */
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
    // readlink writes no terminating NUL, so the string below is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) throw ClientError("cannot find this program's own directory");
    std::string self(path, static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/'));
}

}  // namespace

EngineCommand engine_command(const Options& options) {
    std::string directory = own_directory();
    if (options.board != BoardKind::emu) return {directory + "/kestrevane-sim", {}};
    std::string image = options.image;
    if (image.empty()) {
        // Beside the tool in the build tree; in share/kestrevane once installed.
        image = directory + "/" + kBuiltImage;
        const std::string installed = directory + "/../share/kestrevane/" + kBuiltImage;
        // The installed copy is taken only when the first path is unreadable and it is readable
        // itself. If neither is, the first path stays and is the one named in the error.
        if (access(image.c_str(), R_OK) != 0 && access(installed.c_str(), R_OK) == 0) image = installed;
    }
    std::vector<uint8_t> bytes;
    // Read only to check the file; the engine gets the path, not these bytes.
    std::string unreadable = image::read_image(image, bytes);
    if (!unreadable.empty()) throw UsageError(image + ": " + unreadable);
    return {directory + "/kestrevane-emu", {image}};
}

std::string port_device(const Options& options) {
    // The option wins over the environment; with neither set, find_port gets a null pointer.
    const char* configured = options.port.empty() ? std::getenv("KESTREVANE_PORT") : options.port.c_str();
    return find_port(configured);
}

Client connect(const Options& options) {
    if (options.board == BoardKind::port) return Client::open_port(port_device(options), options.client);
    EngineCommand command = engine_command(options);
    return Client::start_board(command.engine, command.arguments, options.client);
}

}  // namespace kestrevane::cli
