#ifndef KESTREVANE_TESTS_UNIT_TOOLS_EMU_THUMB_PROGRAM_H
#define KESTREVANE_TESTS_UNIT_TOOLS_EMU_THUMB_PROGRAM_H

#include <cstdint>
#include <map>
#include <vector>

#include "tools/image/little_endian.h"
#include "tools/image/vector_table.h"

namespace kestrevane::testing {

// A hand-assembled image: the 16 core vectors, then Thumb code placed piece by piece at the
// addresses the test names, each piece written halfword by halfword.
class ThumbProgram {
public:
    static constexpr uint32_t kCode = 0x40;  // the reset vector's code, right after the vectors

    ThumbProgram() : file_(kCode) {
        image::store_le32(&file_[0], 0x10008000);  // initial stack pointer: top of the local RAM
        image::store_le32(&file_[4], kCode | 1);
        at(kCode);
    }

    // Code from here on goes to `address`.
    ThumbProgram& at(uint32_t address) {
        next_ = address;
        return *this;
    }
    uint32_t here() const { return next_; }
    ThumbProgram& op(uint16_t halfword) {
        if (file_.size() < next_ + 2) file_.resize(next_ + 2);
        file_[next_] = static_cast<uint8_t>(halfword);
        file_[next_ + 1] = static_cast<uint8_t>(halfword >> 8);
        next_ += 2;
        return *this;
    }
    ThumbProgram& op(uint16_t first, uint16_t second) { return op(first).op(second); }
    // ldr rN, =value: the literal right behind, jumped over.
    ThumbProgram& load(unsigned reg, uint32_t value) {
        if (next_ % 4 == 0) {
            op(static_cast<uint16_t>(0x4800 | (reg << 8)));  // ldr rN, [pc, #0]: the word at here + 4
            op(0xE001);                                       // b over the literal
        } else {
            op(static_cast<uint16_t>(0x4801 | (reg << 8)));  // ldr rN, [pc, #4]: the word at here + 6
            op(0xE002).op(0xBF00);                            // b over the literal; nop to align it
        }
        return op(static_cast<uint16_t>(value)).op(static_cast<uint16_t>(value >> 16));
    }
    // Semihosting exit: status 0 for an application exit.
    ThumbProgram& exit() { return load(1, 0x20026).op(0x2018).op(0xBEAB).op(0xE7FE); }
    ThumbProgram& vector(uint32_t exception, uint32_t handler) {
        image::store_le32(&file_[4 * exception], handler);
        return *this;
    }

    std::vector<uint8_t> file() {
        std::vector<uint8_t> bytes = file_;
        image::store_le32(&bytes[28], image::vector_checksum(bytes.data()));
        return bytes;
    }

private:
    std::vector<uint8_t> file_;
    uint32_t next_ = 0;
};

}  // namespace kestrevane::testing

#endif
