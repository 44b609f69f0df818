#ifndef KESTREVANE_STREAMS_STDIO_BINDING_H
#define KESTREVANE_STREAMS_STDIO_BINDING_H

/* The C library's file calls, bound to the retarget functions of streams/stdio.h.
 * Each platform forwards its system calls here and nothing else: newlib's _open, _read, ...
 * on the chip, the glibc cookie streams on the host. Results follow the POSIX calls. */

#ifdef __cplusplus
extern "C" {
#endif

/* Open flags in the chip C library's (newlib's) numbering, whatever the platform's own is. */
enum {
    STDIO_O_RDONLY = 0,
    STDIO_O_WRONLY = 1,
    STDIO_O_RDWR = 2,
    STDIO_O_APPEND = 0x8,
    STDIO_O_CREAT = 0x200,
    STDIO_O_TRUNC = 0x400
};

/* st_mode of every descriptor: a character device. */
enum { STDIO_S_IFCHR = 0x2000 };

/* A descriptor 0 to 18, or -1. */
int stdio_open(const char* name, int flags);
int stdio_close(int fd);
/* Bytes read (the console delivers one per call), or a negative value for a free descriptor.
 * The first read or write of a descriptor up to 2 opens the standard descriptors, which sets
 * the console UART to 9600 baud. */
int stdio_read(int fd, void* buffer, unsigned length);
/* Bytes written, or a negative value for a free descriptor. */
int stdio_write(int fd, const void* buffer, unsigned length);
/* The new position, or -1. */
long stdio_lseek(int fd, long offset, int whence);
int stdio_isatty(int fd);
/* The st_mode that fstat reports for `fd`. */
int stdio_fstat_mode(int fd);

#ifdef __cplusplus
}
#endif

#endif
