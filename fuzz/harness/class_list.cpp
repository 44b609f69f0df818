/*
 * Forwards the first call to the firmware's class registration and ignores later ones.
 */
#include "fuzz/harness/class_list.h"

#include "src/rpc_classes.h"

namespace harness {

void register_classes_once() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    kestrevane::register_rpc_classes();
}

}  // namespace harness
