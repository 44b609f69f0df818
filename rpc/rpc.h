#ifndef KESTREVANE_RPC_RPC_H
#define KESTREVANE_RPC_RPC_H

#include <cstddef>

#include "rpc/Base.h"
#include "rpc/adapters.h"
#include "rpc/codecs.h"
#include "rpc/records.h"

namespace kestrevane {

// Size of the command loop's line and answer buffers; no answer is longer than this minus one.
constexpr std::size_t kResultBufferSize = 256;

// Executes one command line "/name/method arguments" and writes its answer into `result`
// (may be null). Returns false when the name or the method matched nothing.
bool rpc(const char* line, char* result);

}  // namespace kestrevane

#endif
