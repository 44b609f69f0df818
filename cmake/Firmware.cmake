# Helpers shared by every folder's CMakeLists.txt.

# The warnings of every target the project compiles: firmware, board model, host seam, tools,
# tests. The top-level CMakeLists.txt applies them to all targets once every folder is read.
function(kv_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# What the firmware's own code adds, the same on the chip and on the host: no exceptions.
function(kv_firmware_options target)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions>)
endfunction()

# A static library of every .c/.cpp file in the calling folder (not its subfolders), linked
# with DEPS. FIRMWARE adds the firmware's compile options.
function(kv_folder_library target)
    cmake_parse_arguments(arg "FIRMWARE" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
    foreach(excluded ${arg_EXCLUDE})
        list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
    endforeach()
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${arg_DEPS})
    if(arg_FIRMWARE)
        kv_firmware_options(${target})
    endif()
endfunction()

# One unit-test executable per folder of tests/unit, each test case registered with ctest.
function(kv_unit_test name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    add_executable(${name} ${sources})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60)
endfunction()

# Every target defined in `directory` and the folders below it that compiles sources.
function(kv_compiled_targets directory out)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    set(compiled "")
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
            list(APPEND compiled ${target})
        endif()
    endforeach()
    get_property(folders DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(folder ${folders})
        kv_compiled_targets("${folder}" below)
        list(APPEND compiled ${below})
    endforeach()
    set(${out} ${compiled} PARENT_SCOPE)
endfunction()
