#ifndef KESTREVANE_TOOLS_VERSION_H
#define KESTREVANE_TOOLS_VERSION_H

// The version every host program shows with --version.

namespace kestrevane {

inline constexpr const char* kVersion = "0.13.0";

}  // namespace kestrevane

#endif
