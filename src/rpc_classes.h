#ifndef KESTREVANE_SRC_RPC_CLASSES_H
#define KESTREVANE_SRC_RPC_CLASSES_H

namespace kestrevane {

// Registers every class a command can create, each in front of the class list, so that the
// listing reads Serial BusInOut BusIn BusOut SPI Timer PwmOut DigitalInOut DigitalOut
// DigitalIn AnalogOut AnalogIn Base. Once per run: a second registration would loop the list.
void register_rpc_classes();

}  // namespace kestrevane

#endif
