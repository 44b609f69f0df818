#ifndef KESTREVANE_HAL_PLATFORM_EXIT_H
#define KESTREVANE_HAL_PLATFORM_EXIT_H

#ifdef __cplusplus
extern "C" {
#endif

/* The platform's exit: a semihosting exit request when a debugger is attached, then LED1 and
 * LED4 against LED2 and LED3, switching every 150 ms, forever. */
__attribute__((noreturn)) void platform_exit(int status);

/* The fatal stop: `message` (no line end) on the standard error stream, then platform_exit(1). */
__attribute__((noreturn)) void platform_fatal(const char* message);

#ifdef __cplusplus
}
#endif

#endif
