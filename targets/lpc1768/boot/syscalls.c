/* newlib's system calls: each forwards to the portable binding of the retarget functions. */

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "hal/platform_exit.h"
#include "streams/stdio_binding.h"

_Static_assert(O_WRONLY == STDIO_O_WRONLY && O_RDWR == STDIO_O_RDWR && O_APPEND == STDIO_O_APPEND &&
                   O_CREAT == STDIO_O_CREAT && O_TRUNC == STDIO_O_TRUNC,
               "the binding takes newlib's open flags unchanged");

static int failed(int result) {
    if (result < 0) {
        errno = EBADF;
        return -1;
    }
    return result;
}

int _open(const char* name, int flags, int mode) {
    (void)mode;
    return failed(stdio_open(name, flags));
}

int _close(int fd) {
    return failed(stdio_close(fd));
}

int _read(int fd, char* buffer, int length) {
    return failed(stdio_read(fd, buffer, (unsigned)length));
}

int _write(int fd, const char* buffer, int length) {
    return failed(stdio_write(fd, buffer, (unsigned)length));
}

off_t _lseek(int fd, off_t offset, int whence) {
    return stdio_lseek(fd, offset, whence);
}

int _isatty(int fd) {
    return stdio_isatty(fd);
}

int _fstat(int fd, struct stat* status) {
    status->st_mode = (mode_t)stdio_fstat_mode(fd);
    return 0;
}

void _exit(int status) {
    platform_exit(status);
}

/* abort() raises SIGABRT at its own process; with no signal delivery the raise fails and
 * abort goes on to _exit(1). */
int _getpid(void) {
    return 1;
}

int _kill(int pid, int signal) {
    (void)pid;
    (void)signal;
    errno = EINVAL;
    return -1;
}
