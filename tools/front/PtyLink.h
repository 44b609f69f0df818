#ifndef KESTREVANE_TOOLS_FRONT_PTY_LINK_H
#define KESTREVANE_TOOLS_FRONT_PTY_LINK_H

// A fixed path for the console's pseudo-terminal (--pty PATH): a serial tool pointed at PATH
// finds the board again after a restart, although the device's own name changes each time.

#include <string>

namespace front {

// Makes PATH a symbolic link to `device`. A link already at PATH left by an earlier run is
// replaced; a link to a board that still runs, and anything else there, is kept and refused.
// Empty, or why not.
std::string make_pty_link(const std::string& path, const std::string& device);

// Removes the link at PATH if it still leads to `device` (a later run may have taken it).
void remove_pty_link(const std::string& path, const std::string& device);

}  // namespace front

#endif
