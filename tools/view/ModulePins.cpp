#include "tools/view/ModulePins.h"

#include "sim/ProbeText.h"

namespace kestrevane::view {

const std::array<ModulePin, 40>& module_pins() {
    static const std::array<ModulePin, 40> pins = {{
        {1, "GND", PinKind::power},   {2, "VIN", PinKind::power},   {3, "VB", PinKind::power},
        {4, "nR", PinKind::other},    {5, "p5", PinKind::io},       {6, "p6", PinKind::io},
        {7, "p7", PinKind::io},       {8, "p8", PinKind::io},       {9, "p9", PinKind::io},
        {10, "p10", PinKind::io},     {11, "p11", PinKind::io},     {12, "p12", PinKind::io},
        {13, "p13", PinKind::io},     {14, "p14", PinKind::io},     {15, "p15", PinKind::io},
        {16, "p16", PinKind::io},     {17, "p17", PinKind::io},     {18, "p18", PinKind::io},
        {19, "p19", PinKind::io},     {20, "p20", PinKind::io},     {21, "p21", PinKind::io},
        {22, "p22", PinKind::io},     {23, "p23", PinKind::io},     {24, "p24", PinKind::io},
        {25, "p25", PinKind::io},     {26, "p26", PinKind::io},     {27, "p27", PinKind::io},
        {28, "p28", PinKind::io},     {29, "p29", PinKind::io},     {30, "p30", PinKind::io},
        {31, "D+", PinKind::other},   {32, "D-", PinKind::other},   {33, "TD+", PinKind::other},
        {34, "TD-", PinKind::other},  {35, "RD+", PinKind::other},  {36, "RD-", PinKind::other},
        {37, "IF+", PinKind::other},  {38, "IF-", PinKind::other},  {39, "VU", PinKind::power},
        {40, "VOUT", PinKind::power},
    }};
    return pins;
}

const std::vector<std::string>& watched_pins() {
    static const std::vector<std::string> pins = [] {
        std::vector<std::string> names;
        for (const ModulePin& pin : module_pins()) {
            if (pin.kind == PinKind::io) names.push_back(pin.name);
        }
        for (const char* name : {"LED1", "LED2", "LED3", "LED4", "USBTX", "USBRX"}) names.push_back(name);
        return names;
    }();
    return pins;
}

std::optional<std::string> watched_pin_name(const std::string& word) {
    std::optional<sim::PinIndex> named = sim::parse_pin(word);
    if (!named) return std::nullopt;
    for (const std::string& pin : watched_pins()) {
        if (sim::parse_pin(pin) == named) return pin;
    }
    return std::nullopt;
}

}  // namespace kestrevane::view
