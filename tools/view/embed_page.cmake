# Writes OUTPUT, a C++ file that holds each of FILES (the page's files) as bytes, for
# find_page_file(). Run at build time, so an edited page is rebuilt into the program.
set(types_html "text/html; charset=utf-8")
set(types_js "text/javascript; charset=utf-8")
set(types_css "text/css; charset=utf-8")
set(types_svg "image/svg+xml")

set(arrays "")
set(entries "")
set(index 0)
foreach(file ${FILES})
    get_filename_component(name "${file}" NAME)
    get_filename_component(extension "${file}" LAST_EXT)
    string(SUBSTRING "${extension}" 1 -1 extension)
    if(name STREQUAL "index.html")
        set(path "/")
    else()
        set(path "/${name}")
    endif()
    file(READ "${file}" bytes HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
    string(APPEND arrays "const unsigned char file${index}[] = {${bytes}};\n")
    string(APPEND entries "    {\"${path}\", \"${types_${extension}}\", text(file${index}, sizeof file${index})},\n")
    math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.new" "// Made by embed_page.cmake from tools/view/page; not to be edited.
#include \"tools/view/PageFiles.h\"

#include <iterator>

namespace kestrevane::view {
namespace {

std::string_view text(const unsigned char* bytes, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(bytes), size);
}

${arrays}
const PageFile files[] = {
${entries}};

}  // namespace

const PageFile* find_page_file(const std::string& path) {
    for (const PageFile& file : files) {
        if (path == file.path) return &file;
    }
    return nullptr;
}

}  // namespace kestrevane::view
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
