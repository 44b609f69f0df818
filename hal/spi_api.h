#ifndef KESTREVANE_HAL_SPI_API_H
#define KESTREVANE_HAL_SPI_API_H

#include "hal/PinNames.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Handle of an SSP peripheral: the address of its register block (never dereferenced directly;
 * every access goes through the register seam). */
typedef struct SSPRegisters* spi_t;

spi_t spi_init(PinName mosi, PinName miso, PinName sclk, PinName ssel);
void spi_format(spi_t spi, int bits, int mode, int slave);
void spi_frequency(spi_t spi, int hz);
int spi_master_write(spi_t spi, int value);

#ifdef __cplusplus
}
#endif

#endif
