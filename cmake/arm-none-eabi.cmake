# Toolchain file for the LPC1768 (Cortex-M3) with Debian's arm-none-eabi GCC and newlib.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_ASM_COMPILER arm-none-eabi-gcc)
set(CMAKE_OBJCOPY arm-none-eabi-objcopy CACHE FILEPATH "")
# The archivers that understand link-time-optimised objects.
set(CMAKE_AR arm-none-eabi-gcc-ar CACHE FILEPATH "")
set(CMAKE_RANLIB arm-none-eabi-gcc-ranlib CACHE FILEPATH "")
set(CMAKE_SIZE arm-none-eabi-size CACHE FILEPATH "")

# Static libraries only while CMake probes the compiler: there is no OS to link against.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(KV_CPU_FLAGS "-mcpu=cortex-m3 -mthumb")
# Link-time optimisation: the console's layers (system call, binding, retarget function) meet
# across files on every byte, and the image comes out smaller as well. -g adds debug sections to
# the .elf for gdb (on kestrevane-emu --gdb); the code and the .bin stay the same.
set(CMAKE_C_FLAGS_INIT "${KV_CPU_FLAGS} -g -flto -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "${KV_CPU_FLAGS} -g -flto -ffunction-sections -fdata-sections -fno-exceptions -fno-threadsafe-statics")
set(CMAKE_ASM_FLAGS_INIT "${KV_CPU_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${KV_CPU_FLAGS} -g -flto -specs=nano.specs -Wl,--gc-sections")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The console's per-byte path (streams, UART, system calls) and the command parser run for
# every byte or line; they are compiled for speed while the rest stays small.
set(KV_HOT_PATH_OPTIONS -O2)
