#include "tools/image/vector_table.h"

#include "chip/core.h"
#include "tools/image/firmware_file.h"
#include "tools/image/little_endian.h"

namespace image {
namespace {

uint32_t sum_of_words_before_checksum(const uint8_t* table) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < lpc1768::VECTOR_CHECKSUM_WORD; ++i) {
        sum += load_le32(table + 4 * i);
    }
    return sum;
}

}  // namespace

uint32_t vector_checksum(const uint8_t* table) {
    return 0u - sum_of_words_before_checksum(table);
}

bool vector_table_valid(const uint8_t* table) {
    return sum_of_words_before_checksum(table) + load_le32(table + 4 * lpc1768::VECTOR_CHECKSUM_WORD) == 0;
}

std::optional<std::size_t> vector_table_offset(const std::vector<uint8_t>& file, std::string& error) {
    const Regions found = loadable_regions(file);
    if (!found.error.empty()) {
        error = found.error;
        return std::nullopt;
    }
    for (const Region& region : found.regions) {
        if (region.address == lpc1768::FLASH_BASE && region.size >= kVectorTableCheckedBytes) {
            return region.file_offset;
        }
    }
    error = "no vector table at address 0";
    return std::nullopt;
}

}  // namespace image
