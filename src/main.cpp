// The console application: registers the RPC classes, shows the banner on the display and
// answers one line for every command line on the console.

#include "hal/PinNames.h"
#include "rpc/rpc.h"
#include "src/I2CLCD.h"
#include "src/rpc_classes.h"
#include "streams/Serial.h"

using namespace kestrevane;

namespace {

const int kConsoleBaud = 115200;

// The console: unnamed, so no command can reach or delete it. Takes descriptor 3.
Serial pc(USBTX, USBRX);

}  // namespace

int main() {
    register_rpc_classes();

    I2CLCD lcd(p28, p27);
    lcd.clear();
    lcd.write("Kestrevane mode\n");
    lcd.write("wait for command");

    pc.baud(kConsoleBaud);

    char buf[kResultBufferSize];
    char outbuf[kResultBufferSize];
    for (;;) {
        pc.gets(buf, sizeof buf);
        rpc(buf, outbuf);
        pc.printf("%s\n", outbuf);
    }
}
