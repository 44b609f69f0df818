#ifndef KESTREVANE_TARGETS_HOST_LIBC_STANDARD_STREAMS_H
#define KESTREVANE_TARGETS_HOST_LIBC_STANDARD_STREAMS_H

namespace host {

// Rebinds stdin, stdout and stderr to the binding's descriptors 0, 1 and 2 (the console UART),
// buffered as the chip's start-up leaves them: stdin by line, stdout and stderr not at all.
// kv_host_libc does this before any static constructor; afterwards the process's own output
// must use the OS descriptors (write(1, ...)), not stdout.
void bind_standard_streams();

}  // namespace host

#endif
