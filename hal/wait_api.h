#ifndef KESTREVANE_HAL_WAIT_API_H
#define KESTREVANE_HAL_WAIT_API_H

#ifdef __cplusplus
extern "C" {
#endif

/* Busy waits of at least the given time, measured on the microsecond ticker. */
void wait_ms(int ms);
void wait_us(int us);

#ifdef __cplusplus
}
#endif

#endif
