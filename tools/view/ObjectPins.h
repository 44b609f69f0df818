#ifndef KESTREVANE_TOOLS_VIEW_OBJECTPINS_H
#define KESTREVANE_TOOLS_VIEW_OBJECTPINS_H

#include <map>
#include <string>

namespace kestrevane::view {

// Which object made by the page's console holds which pin. The board cannot tell: deleting an
// object leaves its pin configured as it was, so the page learns it from the commands. A
// pin's newest object holds it, as on the chip.
class ObjectPins {
public:
    // A command line the console sent and the board's answer to it.
    void note(const std::string& line, const std::string& answer);
    void clear() { owners_.clear(); }

    // Pin (watched name) -> object name.
    const std::map<std::string, std::string>& owners() const { return owners_; }

private:
    std::map<std::string, std::string> owners_;
};

}  // namespace kestrevane::view

#endif
