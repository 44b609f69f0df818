/*
 * Supplies the default probe, which refuses every request with a ClientError naming the transport.
 */
#include "tools/client/Transport.h"

#include "tools/client/ClientError.h"

namespace kestrevane {

std::string Transport::probe(const std::string&, HostClock::time_point) {
    throw ClientError(name() + " has no probe: only a virtual board (--sim, --emu) has one");
}

}  // namespace kestrevane
