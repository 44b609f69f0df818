// Before every default-priority static constructor, so that the firmware's first fatal
// message already reaches UART0.

#include "targets/host/libc/standard_streams.h"

namespace {

__attribute__((constructor(101))) void bind_standard_streams_at_start() { host::bind_standard_streams(); }

}  // namespace
