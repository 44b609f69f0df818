/*
 * Registers the RPC classes once per process: a function-local static runs the registration on the
 * first call only.
 */
#include "tests/unit/interfaces/board_fixture.h"

#include "src/rpc_classes.h"

namespace kestrevane::testing {

void register_interface_classes() {
    static const bool registered = [] {
        register_rpc_classes();
        return true;
    }();
    (void)registered;
}

}  // namespace kestrevane::testing
