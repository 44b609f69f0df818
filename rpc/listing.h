#ifndef KESTREVANE_RPC_LISTING_H
#define KESTREVANE_RPC_LISTING_H

#include <cstddef>

namespace kestrevane {

// Writes names into a result buffer of kResultBufferSize, one space between two names. The
// first name that would not fit ends the listing, so it stops at the last whole name.
class Listing {
public:
    explicit Listing(char* result) : _result(result) {}

    void add(const char* name);
    // Once a name did not fit, later ones are not looked at: walks stop here.
    bool full() const { return _full; }

private:
    char* _result;
    std::size_t _length = 0;
    bool _full = false;
};

}  // namespace kestrevane

#endif
