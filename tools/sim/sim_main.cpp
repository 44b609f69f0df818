// kestrevane-sim: the firmware compiled for this machine, its registers in the board model.

#include "targets/host/host_board.h"
#include "targets/lpc1768/system_clock.h"
#include "tools/front/Front.h"

int firmware_main();  // the firmware's main, renamed by the build

namespace {

// The chip's reset handler sets the clocks up before the static constructors run; so does this
// engine, or a driver that misuses the clocks while `pc` is built would pass unseen here.
__attribute__((constructor(101))) void reset_clock_setup() { SystemInit(); }

// The clock set-up and the firmware's static constructors have already run against
// host::board(); what is left of the reset sequence is main.
int run_firmware(sim::Board&, const front::Options&) { return firmware_main(); }

}  // namespace

int main(int argc, char** argv) {
    const front::Engine engine{{"kestrevane-sim", "", "", false}, &host::board, nullptr, &run_firmware};
    return front::main(argc, argv, engine);
}
