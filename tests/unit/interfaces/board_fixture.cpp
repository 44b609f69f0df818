#include "tests/unit/interfaces/board_fixture.h"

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

namespace kestrevane::testing {

void register_interface_classes() {
    static const bool registered = [] {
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
        return true;
    }();
    (void)registered;
}

}  // namespace kestrevane::testing
