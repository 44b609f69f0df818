#ifndef KESTREVANE_TOOLS_BOARD_PYTHON_MODULE_H
#define KESTREVANE_TOOLS_BOARD_PYTHON_MODULE_H

#include <string>

namespace kestrevane::board {

// The board description as the Python module kestrevane/board_facts.py.
std::string python_module();

}  // namespace kestrevane::board

#endif
