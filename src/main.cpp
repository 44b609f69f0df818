// The console application: registers the RPC classes, shows the banner on the display and
// answers one line for every command line on the console.

#include "hal/PinNames.h"
#include "interfaces/AnalogIn.h"
#include "interfaces/AnalogOut.h"
#include "interfaces/BusIn.h"
#include "interfaces/BusInOut.h"
#include "interfaces/BusOut.h"
#include "interfaces/DigitalIn.h"
#include "interfaces/DigitalInOut.h"
#include "interfaces/DigitalOut.h"
#include "interfaces/PwmOut.h"
#include "interfaces/SPI.h"
#include "interfaces/Timer.h"
#include "rpc/rpc.h"
#include "src/I2CLCD.h"
#include "streams/Serial.h"

using namespace kestrevane;

namespace {

const int kConsoleBaud = 115200;

// The console: unnamed, so no command can reach or delete it. Takes descriptor 3.
Serial pc(USBTX, USBRX);

}  // namespace

int main() {
    // Each registration goes to the front of the class list.
    Base::add_rpc_class<AnalogIn>();
    Base::add_rpc_class<AnalogOut>();
    Base::add_rpc_class<DigitalIn>();
    Base::add_rpc_class<DigitalOut>();
    Base::add_rpc_class<DigitalInOut>();
    Base::add_rpc_class<PwmOut>();
    Base::add_rpc_class<Timer>();
    Base::add_rpc_class<SPI>();
    Base::add_rpc_class<BusOut>();
    Base::add_rpc_class<BusIn>();
    Base::add_rpc_class<BusInOut>();
    Base::add_rpc_class<Serial>();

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
