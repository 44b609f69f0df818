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

sim::Board& fresh_board() {
    static sim::Board board;
    return board;
}

int run_image(sim::Board& board, const front::Options& options) {
    if (options.positional.size() != 1) {
        std::fprintf(stderr, "kestrevane-emu: expects one IMAGE, the firmware's .elf or .bin\n");
        return 2;
    }
    const std::string& path = options.positional[0];
    std::vector<uint8_t> file;
    if (!image::read_file(path, file)) {
        std::fprintf(stderr, "kestrevane-emu: %s: cannot read\n", path.c_str());
        return 1;
    }
    emu::Emulator emulator(board);
    const std::string error = emulator.load(file);
    if (!error.empty()) {
        std::fprintf(stderr, "kestrevane-emu: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    std::unique_ptr<emu::GdbServer> gdb;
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
    const front::Engine engine{"kestrevane-emu", "IMAGE", &fresh_board, &run_image, true};
    return front::main(argc, argv, engine);
}
