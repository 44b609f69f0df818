# The image tool's sources, compiled by the host tree (library kv_image, for the emulator) and,
# with the host's c++, by the chip tree (the program kv-image that finishes the image).
set(KV_IMAGE_LIBRARY_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/firmware_file.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/vector_table.cpp")
set(KV_IMAGE_TOOL_SOURCES ${KV_IMAGE_LIBRARY_SOURCES} "${CMAKE_CURRENT_LIST_DIR}/image_tool.cpp")
