/*
 * Expands the shared class list into one registration call per entry, in list order.
 */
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
#include "src/rpc_class_list.h"
#include "streams/Serial.h"

namespace kestrevane {

void register_rpc_classes() {
// The list pastes each name in here: X(Timer) becomes Base::add_rpc_class<Timer>(); the semicolon
// belongs to the macro because the list puts none between entries.
#define KV_REGISTER_RPC_CLASS(Class) Base::add_rpc_class<Class>();
    KV_RPC_CLASSES(KV_REGISTER_RPC_CLASS)
#undef KV_REGISTER_RPC_CLASS
}

}  // namespace kestrevane
