#include "fuzz/harness/class_list.h"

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

namespace harness {

void register_classes_once() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    using kestrevane::Base;
    Base::add_rpc_class<kestrevane::AnalogIn>();
    Base::add_rpc_class<kestrevane::AnalogOut>();
    Base::add_rpc_class<kestrevane::DigitalIn>();
    Base::add_rpc_class<kestrevane::DigitalOut>();
    Base::add_rpc_class<kestrevane::DigitalInOut>();
    Base::add_rpc_class<kestrevane::PwmOut>();
    Base::add_rpc_class<kestrevane::Timer>();
    Base::add_rpc_class<kestrevane::SPI>();
    Base::add_rpc_class<kestrevane::BusOut>();
    Base::add_rpc_class<kestrevane::BusIn>();
    Base::add_rpc_class<kestrevane::BusInOut>();
    Base::add_rpc_class<kestrevane::Serial>();
}

}  // namespace harness
