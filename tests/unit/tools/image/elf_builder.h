/*
 * Assembles a little-endian ELF32 file as a byte vector, so that tests can choose its segments,
 * sections and machine. The size of both header tables follows from the counts passed in, so they
 * are laid out first, and each segment's bytes are then appended while its header is filled in.
 * Sections are headers only: they carry a type, flags and a size but no name and no bytes.
 */
#ifndef KESTREVANE_TESTS_UNIT_TOOLS_IMAGE_ELF_BUILDER_H
#define KESTREVANE_TESTS_UNIT_TOOLS_IMAGE_ELF_BUILDER_H

// Small ELF32 files made in memory, laid out as the linker lays out the firmware: headers,
// then the program headers, the section headers and the segment bytes.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "tools/image/little_endian.h"

namespace kestrevane::testing {

struct Segment {
    uint32_t physical_address;
    uint32_t virtual_address;
    std::vector<uint8_t> bytes;
    uint32_t type = 1;  // loadable
};

struct Section {
    uint32_t type;   // 1 program bits, 8 zero-filled
    uint32_t flags;  // 1 write, 2 alloc
    uint32_t size;
};

// Overwrites two bytes in place, low byte first; the file must already reach beyond at + 1.
inline void put16(std::vector<uint8_t>& file, std::size_t at, uint16_t value) {
    file[at] = static_cast<uint8_t>(value);
    file[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Machine 40 is ARM; a test passes another number to get a file for a different processor.
inline std::vector<uint8_t> build(const std::vector<Segment>& segments, const std::vector<Section>& sections = {},
                                  uint16_t machine = 40) {
    const std::size_t program_headers = 52;
    const std::size_t section_headers = program_headers + 32 * segments.size();
    // Where the next segment's bytes go. With one segment and no sections that is 52 + 32 = 84.
    std::size_t data = section_headers + 40 * sections.size();
    // Starts as zeros, so each header field not written below reads as 0.
    std::vector<uint8_t> file(data);
    const uint8_t ident[] = {0x7F, 'E', 'L', 'F', 1, 1, 1};
    std::copy(std::begin(ident), std::end(ident), file.begin());
    put16(file, 16, 2);  // executable
    put16(file, 18, machine);
    image::store_le32(&file[28], static_cast<uint32_t>(program_headers));
    // An offset of 0 is how ELF says that there is no section header table.
    image::store_le32(&file[32], sections.empty() ? 0 : static_cast<uint32_t>(section_headers));
    put16(file, 42, 32);
    put16(file, 44, static_cast<uint16_t>(segments.size()));
    put16(file, 46, 40);
    put16(file, 48, static_cast<uint16_t>(sections.size()));
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // Taken anew for each segment, and used only before the insert below, which may move the
        // vector's storage and leave the pointer dangling.
        uint8_t* header = &file[program_headers + 32 * i];
        const Segment& segment = segments[i];
        image::store_le32(header, segment.type);
        image::store_le32(header + 4, static_cast<uint32_t>(data));
        image::store_le32(header + 8, segment.virtual_address);
        image::store_le32(header + 12, segment.physical_address);
        image::store_le32(header + 16, static_cast<uint32_t>(segment.bytes.size()));
        // The size in memory equals the size in the file, so no segment has a zero-filled tail.
        image::store_le32(header + 20, static_cast<uint32_t>(segment.bytes.size()));
        file.insert(file.end(), segment.bytes.begin(), segment.bytes.end());
        data += segment.bytes.size();
    }
    for (std::size_t i = 0; i < sections.size(); ++i) {
        uint8_t* header = &file[section_headers + 40 * i];
        image::store_le32(header + 4, sections[i].type);
        image::store_le32(header + 8, sections[i].flags);
        image::store_le32(header + 20, sections[i].size);
    }
    return file;
}

}  // namespace kestrevane::testing

#endif
