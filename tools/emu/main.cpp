// kestrevane-emu IMAGE: the real firmware image (.elf or .bin) on the virtual board, run
// instruction by instruction; same options, console and probe as kestrevane-sim.

#include <cstdio>

#include "tools/emu/Emulator.h"
#include "tools/front/Front.h"
#include "tools/image/firmware_file.h"

namespace {

sim::Board& fresh_board() {
    static sim::Board board;
    return board;
}

int run_image(sim::Board& board, const std::vector<std::string>& positional) {
    if (positional.size() != 1) {
        std::fprintf(stderr, "kestrevane-emu: expects one IMAGE, the firmware's .elf or .bin\n");
        return 2;
    }
    const std::string& path = positional[0];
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
    emulator.run();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const front::Engine engine{"kestrevane-emu", "IMAGE", &fresh_board, &run_image};
    return front::main(argc, argv, engine);
}
