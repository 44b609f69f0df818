#ifndef KESTREVANE_HAL_SERIAL_API_H
#define KESTREVANE_HAL_SERIAL_API_H

#include "hal/PinNames.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Handle of a UART: the address of its register block (reached only through the seam). */
typedef struct UARTRegisters* serial_t;

typedef enum { ParityNone = 0, ParityOdd = 1, ParityEven = 2, ParityForced1 = 3, ParityForced0 = 4 } SerialParity;

serial_t serial_init(PinName tx, PinName rx);
void serial_baud(serial_t serial, int baudrate);
void serial_format(serial_t serial, int data_bits, SerialParity parity, int stop_bits);
int serial_getc(serial_t serial);
void serial_putc(serial_t serial, int c);
int serial_readable(serial_t serial);
/* The line-status THRE bit itself: 32 when the transmitter has room, else 0. */
int serial_writable(serial_t serial);

#ifdef __cplusplus
}
#endif

#endif
