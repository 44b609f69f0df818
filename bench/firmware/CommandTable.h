#ifndef KESTREVANE_BENCH_FIRMWARE_COMMAND_TABLE_H
#define KESTREVANE_BENCH_FIRMWARE_COMMAND_TABLE_H

#include <cstdint>
#include <vector>

namespace bench {

// Runs the image in this process and prints, judged against the goals (bench/firmware/Goals.h),
// what each benchmarked command costs the firmware: with no objects, behind 100 to 1 000, the
// listings and "/Base/clear" at 1 000, and the console's cost per input byte beside 15 Serial
// objects. False when the board halted or did not come up.
bool command_table(const std::vector<uint8_t>& image);

}  // namespace bench

#endif
