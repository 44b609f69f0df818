#ifndef KESTREVANE_TOOLS_FRONT_WRITE_ALL_H
#define KESTREVANE_TOOLS_FRONT_WRITE_ALL_H

#include <cstddef>
#include <string>

namespace front {

// Writes to an OS descriptor, never through stdio: in kestrevane-sim the C library's stdin,
// stdout and stderr belong to the firmware (they are its console UART). False when the
// descriptor takes no more (its reader has gone).
bool write_all(int fd, const void* data, std::size_t length);
inline bool write_all(int fd, const std::string& text) { return write_all(fd, text.data(), text.size()); }

}  // namespace front

#endif
