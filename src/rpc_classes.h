#ifndef KESTREVANE_SRC_RPC_CLASSES_H
#define KESTREVANE_SRC_RPC_CLASSES_H

namespace kestrevane {

// Registers every class a command can create, each in front of the class list, so the listing
// shows them in the reverse of the order here. Calling it again changes nothing.
void register_rpc_classes();

}  // namespace kestrevane

#endif
