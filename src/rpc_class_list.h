#ifndef KESTREVANE_SRC_RPC_CLASS_LIST_H
#define KESTREVANE_SRC_RPC_CLASS_LIST_H

// The classes a command can create, in the order register_rpc_classes() registers them. Each
// goes in front of the class list, so listings name them last to first, then Base. This is the
// one list of them: the firmware registers from it, and the host tools and the tests take the
// listing from it (tools/client/ImageClasses.h, python/kestrevane/board_facts.py).
//
// A build may register more after these: rpc_extra_classes.h, found on the include path the
// build gives kv_class_list, names them (the image's names none; the trial build's one).

#include "rpc_extra_classes.h"

#define KV_RPC_CLASSES(X)                                                                     \
    X(AnalogIn) X(AnalogOut) X(DigitalIn) X(DigitalOut) X(DigitalInOut) X(PwmOut) X(Timer) \
    X(SPI) X(BusOut) X(BusIn) X(BusInOut) X(Serial) KV_EXTRA_RPC_CLASSES(X)

#endif
