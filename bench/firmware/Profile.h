#ifndef KESTREVANE_BENCH_FIRMWARE_PROFILE_H
#define KESTREVANE_BENCH_FIRMWARE_PROFILE_H

#include <cstdint>
#include <vector>

namespace bench {

// Where each benchmarked command's instructions go, by function (the ELF's symbols): each
// command after the same warm-up runs as in the command table. False when it cannot run.
bool profile_table(const std::vector<uint8_t>& elf);

}  // namespace bench

#endif
