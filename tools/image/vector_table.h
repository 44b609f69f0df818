#ifndef KESTREVANE_TOOLS_IMAGE_VECTOR_TABLE_H
#define KESTREVANE_TOOLS_IMAGE_VECTOR_TABLE_H

// The boot ROM starts an image only when the first eight vector-table words sum to zero
// modulo 2^32; word 7 (a reserved vector) carries the checksum.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace image {

constexpr std::size_t kVectorTableCheckedBytes = 8 * 4;

// The word 7 that makes words 0 to 7 of `table` sum to zero.
uint32_t vector_checksum(const uint8_t* table);
bool vector_table_valid(const uint8_t* table);

// Where in `file` the bytes loaded at address 0 start, if the file holds at least the
// checked words there; otherwise `error` says why.
std::optional<std::size_t> vector_table_offset(const std::vector<uint8_t>& file, std::string& error);

}  // namespace image

#endif
