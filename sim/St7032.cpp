#include "sim/St7032.h"

namespace sim {

namespace {

constexpr uint8_t kControlContinuation = 0x80;  // Co
constexpr uint8_t kControlData = 0x40;          // RS
constexpr uint8_t kLine1 = 0x00, kLine1End = 0x28;
constexpr uint8_t kLine2 = 0x40, kLine2End = 0x68;

constexpr uint8_t kClear = 0x01;
constexpr uint8_t kReturnHome = 0x02;
constexpr uint8_t kEntryMode = 0x04, kEntryIncrement = 0x02;
constexpr uint8_t kDisplayControl = 0x08, kDisplayOn = 0x04;
constexpr uint8_t kFunctionSet = 0x20, kFunctionExtendedTable = 0x01;
constexpr uint8_t kSetDdramAddress = 0x80;

}  // namespace

std::array<uint8_t, 0x80> St7032::blank() {
    std::array<uint8_t, 0x80> memory{};
    memory.fill(' ');
    return memory;
}

bool St7032::addressed(uint8_t address, bool read) {
    expect_control_ = true;
    return address == kAddress && !read;  // the display is write-only
}

bool St7032::byte_written(uint8_t byte) {
    if (expect_control_) {
        last_control_ = !(byte & kControlContinuation);
        data_mode_ = byte & kControlData;
        expect_control_ = false;
        return true;
    }
    if (data_mode_) {
        if (accepted(kExecutionUs)) data(byte);
    } else {
        const bool long_one = byte == kClear || (byte & 0xFE) == kReturnHome;
        if (accepted(long_one ? kLongExecutionUs : kExecutionUs)) instruction(byte);
    }
    expect_control_ = !last_control_;
    return true;
}

bool St7032::accepted(uint64_t execution_us) {
    const uint64_t now = clock_.now_us();
    if (now < busy_until_us_) return false;
    busy_until_us_ = now + execution_us;
    return true;
}

// Instructions are decoded by their highest set bit, as the controller does.
void St7032::instruction(uint8_t code) {
    if (code & kSetDdramAddress) {
        address_counter_ = code & 0x7F;
        character_memory_ = false;
    } else if (code & 0x40) {
        // Normal table: CGRAM address; extended: icon, power, follower, contrast (none visible).
        if (!extended_table_) character_memory_ = true;
    } else if (code & kFunctionSet) {
        extended_table_ = code & kFunctionExtendedTable;
    } else if (code & 0x10) {
        // cursor/display shift (normal table) or oscillator setting (extended): not modelled
    } else if (code & kDisplayControl) {
        display_on_ = code & kDisplayOn;
    } else if (code & kEntryMode) {
        increment_ = code & kEntryIncrement;
    } else if (code & kReturnHome) {
        address_counter_ = kLine1;
        character_memory_ = false;
    } else if (code & kClear) {
        memory_ = blank();
        address_counter_ = kLine1;
        increment_ = true;
        character_memory_ = false;
    }
}

void St7032::data(uint8_t byte) {
    if (character_memory_) return;  // glyph patterns: nothing the two lines show
    memory_[address_counter_ & 0x7F] = byte;
    step_cursor(increment_);
}

// The two lines follow each other in a ring: the end of line 1 goes on to line 2 and back.
void St7032::step_cursor(bool forward) {
    uint8_t next = static_cast<uint8_t>(forward ? address_counter_ + 1 : address_counter_ - 1);
    if (forward && next == kLine1End) next = kLine2;
    if (forward && next >= kLine2End) next = kLine1;
    if (!forward && address_counter_ == kLine1) next = kLine2End - 1;
    if (!forward && address_counter_ == kLine2) next = kLine1End - 1;
    address_counter_ = next;
}

std::pair<std::string, std::string> St7032::visible() const {
    std::string line1(kVisibleColumns, ' '), line2(kVisibleColumns, ' ');
    if (display_on_) {
        for (unsigned column = 0; column < kVisibleColumns; ++column) {
            line1[column] = static_cast<char>(memory_[kLine1 + column]);
            line2[column] = static_cast<char>(memory_[kLine2 + column]);
        }
    }
    return {line1, line2};
}

}  // namespace sim
