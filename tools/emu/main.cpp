// kestrevane-emu IMAGE: the real firmware image (.elf or .bin) on the virtual board, run
// instruction by instruction; same options, console and probe as kestrevane-sim, and --gdb
// PORT for a debugger.

#include <cstdio>
#include <memory>
#include <system_error>

#include "tools/emu/Emulator.h"
#include "tools/emu/GdbServer.h"
#include "tools/front/Front.h"
#include "tools/image/firmware_file.h"

namespace {

struct Image {
    std::string path;
    std::vector<uint8_t> bytes;
};

// One instance serves both callbacks: front::main calls read_image first, which fills it, and
// run_image later, which loads it. The engine's entries are plain function pointers, so nothing
// else can carry the image between them.
Image& image_file() {
    static Image image;
    return image;
}

// Built on the first call, which comes after the command line and the image have been accepted, so
// a refused one never makes a board.
sim::Board& fresh_board() {
    static sim::Board board;
    return board;
}

std::string read_image(const std::vector<std::string>& positional) {
    Image& image = image_file();
    image.path = positional.at(0);
    const std::string error = image::read_image(image.path, image.bytes);
    return error.empty() ? error : image.path + ": " + error;
}

// Returns 1 when the image won't load or the debugger's port is refused; the front uses that as
// the exit status unless the board has halted.
int run_image(sim::Board& board, const front::Options& options) {
    const Image& image = image_file();
    emu::Emulator emulator(board);
    const std::string error = emulator.load(image.bytes);
    if (!error.empty()) {
        std::fprintf(stderr, "kestrevane-emu: %s: %s\n", image.path.c_str(), error.c_str());
        return 1;
    }
    std::unique_ptr<emu::GdbServer> gdb;
    // The default of -1 means no server. The parser limits a given port to 0 to 65535, so the cast
    // loses nothing; 0 asks for a free port, which is why the message prints gdb->port() and not
    // the option.
    if (options.gdb_port >= 0) {
        try {
            gdb = std::make_unique<emu::GdbServer>(emulator.attach_debugger(), static_cast<uint16_t>(options.gdb_port));
        } catch (const std::system_error& refused) {
            std::fprintf(stderr, "kestrevane-emu: %s\n", refused.what());
            return 1;
        }
        std::fprintf(stderr, "gdb: target remote 127.0.0.1:%u\n", static_cast<unsigned>(gdb->port()));
    }
    emulator.run();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const front::Engine engine{
        {"kestrevane-emu", "IMAGE", "the firmware image: the .bin a board is flashed with, or the .elf", true},
        &fresh_board, &read_image, &run_image};
    return front::main(argc, argv, engine);
}
