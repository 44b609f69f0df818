#ifndef KESTREVANE_TOOLS_VERSION_H
#define KESTREVANE_TOOLS_VERSION_H

// The version every host program shows with --version: the one source of it (the Python
// package keeps a copy, python/kestrevane/version.py, which a test holds to this).

namespace kestrevane {

inline constexpr const char* kVersion = "0.13.0";

}  // namespace kestrevane

#endif
