#ifndef KESTREVANE_TOOLS_VIEW_PAGEFILES_H
#define KESTREVANE_TOOLS_VIEW_PAGEFILES_H

// The page's files (page/), built into the program so that it serves them from anywhere.

#include <string>
#include <string_view>

namespace kestrevane::view {

struct PageFile {
    const char* path;          // as requested: "/" for the page itself, "/board.js", ...
    const char* content_type;
    std::string_view body;
};

// The file at `path`, or null.
const PageFile* find_page_file(const std::string& path);

}  // namespace kestrevane::view

#endif
