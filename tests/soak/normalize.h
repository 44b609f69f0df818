#ifndef KESTREVANE_TESTS_SOAK_NORMALIZE_H
#define KESTREVANE_TESTS_SOAK_NORMALIZE_H

#include <string>

namespace soak {

// Generated names hold the object's address, which differs between the engines: each
// "obj" and eight upper-case hex digits reads "obj%08X".
std::string normalize_names(const std::string& answer);

// `text` fit for a report line: printable ASCII as it is, every other byte and the backslash
// as \xHH.
std::string shown(const std::string& text);

}  // namespace soak

#endif
