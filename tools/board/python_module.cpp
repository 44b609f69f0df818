#include "tools/board/python_module.h"

#include <cstdio>

#include "chip/blocks.h"
#include "chip/board_pins.h"
#include "chip/pin_functions.h"
#include "tools/board/ClassPins.h"
#include "tools/client/ImageClasses.h"

namespace kestrevane::board {

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

const char* pin_kind_name(lpc1768::BoardPinKind kind) {
    switch (kind) {
    case lpc1768::BoardPinKind::numbered: return "numbered";
    case lpc1768::BoardPinKind::led: return "led";
    case lpc1768::BoardPinKind::console: return "console";
    }
    return "";
}

unsigned bit_number(uint32_t mask) {
    unsigned bit = 0;
    while (mask > 1) {
        mask >>= 1;
        ++bit;
    }
    return bit;
}

}  // namespace

std::string python_module() {
    std::string out =
        "\"\"\"The board description (chip/board.h) for Python.\n\n"
        "Written by kv-board-facts from the firmware's own tables; `make board-facts` writes it anew and\n"
        "the test board_facts.python fails while it differs. Do not edit.\"\"\"\n\n";
    out += "# (word, port, bit, kind): the board's pin words in the board's order; kind is numbered, led or console.\n";
    out += "BOARD_PINS = (\n";
    for (const lpc1768::BoardPin& pin : lpc1768::BOARD_PINS) {
        out += "    (" + quoted(pin.word) + ", " + std::to_string(pin.port) + ", " + std::to_string(pin.bit) + ", " +
               quoted(pin_kind_name(pin.kind)) + "),\n";
    }
    out += ")\n\n";
    out += "# (name, base, PCONP bit number or None, PCLKSEL register 0, 1 or None, PCLKSEL field's shift)\n";
    out += "BLOCKS = (\n";
    for (const lpc1768::Block& block : lpc1768::BLOCKS) {
        const std::string power = block.pconp_bit == 0 ? "None" : std::to_string(bit_number(block.pconp_bit));
        const std::string pclksel = block.pclksel_offset == 0                   ? "None"
                                    : block.pclksel_offset == lpc1768::SC_PCLKSEL0 ? "0"
                                                                                   : "1";
        out += "    (" + quoted(block.name) + ", " + hex(block.base) + ", " + power + ", " + pclksel +
               ", " + std::to_string(block.pclksel_shift) + "),\n";
    }
    out += ")\n\n";
    out += "# (port, bit, PINSEL value, block, signal, kind, unit): the pin functions the board uses.\n";
    out += "PIN_FUNCTIONS = (\n";
    for (const lpc1768::PinFunction& f : lpc1768::PIN_FUNCTIONS) {
        out += "    (" + std::to_string(f.port) + ", " + std::to_string(f.pin) + ", " + std::to_string(f.function) +
               ", " + quoted(lpc1768::block(f.block).name) + ", " + quoted(f.signal) + ", " +
               quoted(lpc1768::signal_kind_name(f.kind)) + ", " + std::to_string(f.unit) + "),\n";
    }
    out += ")\n\n";
    out += "# The pin arguments of each class's \"new\", in order: \"gpio\" takes any pin, any other kind\n";
    out += "# only a pin with a function of that kind (PIN_FUNCTIONS).\n";
    out += "CLASS_PINS = {\n";
    for (const std::string& name : classes_with_pins()) {
        const std::vector<PinRole>& roles = pin_roles_of_new(name);
        std::string listed;
        for (const PinRole& role : roles) listed += (listed.empty() ? "" : ", ") + quoted(role.name());
        out += "    " + quoted(name) + ": (" + listed + (roles.size() == 1 ? ",)" : ")") + ",\n";
    }
    out += "}\n\n";
    out += "# The classes the image registers, in the order its listings name them (Base last).\n";
    out += "CLASSES = (";
    for (std::size_t i = 0; i < kImageClasses.size(); ++i) {
        out += (i == 0 ? "" : ", ") + quoted(std::string(kImageClasses[i]));
    }
    out += ")\n";
    return out;
}

}  // namespace kestrevane::board
