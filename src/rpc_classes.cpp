#include "src/rpc_classes.h"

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
#include "rpc/Base.h"
#include "streams/Serial.h"

namespace kestrevane {

void register_rpc_classes() {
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
}

}  // namespace kestrevane
