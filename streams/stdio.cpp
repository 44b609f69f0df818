/*
 * Maps small integer descriptors to the console UART or to handle objects and carries the C
 * library's file calls to them. _sys_open sorts a name into one of three kinds: a standard name, a
 * ':' followed by a Stream's address, or a path to a registered object. The last two kinds take a
 * slot in `filehandles`, where later calls find the handle again through bound_filehandle. Reads
 * and writes report what is left over, not what was moved, and the binding layer converts that
 * back.
 */
#include "streams/stdio.h"

#include <cstdio>
#include <cstring>

#include "hal/serial_api.h"
#include "rpc/Base.h"
#include "streams/FileLike.h"
#include "streams/FileSystemLike.h"
#include "streams/Stream.h"
#include "streams/stdio_binding.h"

namespace kestrevane {

const char __stdin_name[] = "/stdin";
const char __stdout_name[] = "/stdout";
const char __stderr_name[] = "/stderr";

// Static storage starts out all null, so a Stream built by a static constructor already finds a
// usable, empty table.
FileHandle* filehandles[kFileHandleCount];

namespace {

// The console UART's rate after the standard descriptors' first use re-initialises it.
enum { kStandardStreamsBaud = 9600 };

// Shared by descriptors 0, 1 and 2, and set only by open_console_uart.
serial_t console_uart;

bool is_standard(int fh) { return fh < kFirstTableDescriptor; }

int standard_descriptor(const char* name) {
    // The index found here is the descriptor returned, so the order must stay stdin, stdout,
    // stderr.
    const char* const names[] = {__stdin_name, __stdout_name, __stderr_name};
    for (int fd = 0; fd < kFirstTableDescriptor; ++fd) {
        if (std::strcmp(name, names[fd]) == 0) {
            return fd;
        }
    }
    return -1;
}

void open_console_uart() {
    console_uart = serial_init(USBTX, USBRX);
    serial_format(console_uart, 8, ParityNone, 1);
    serial_baud(console_uart, kStandardStreamsBaud);
}

int free_entry() {
    for (int entry = 0; entry < kFileHandleCount; ++entry) {
        if (filehandles[entry] == nullptr) {
            return entry;
        }
    }
    return -1;
}

// Reverses the ":%p" name that Stream's constructor builds; the text after the colon must be the
// address of a Stream. The cast goes to Stream* first because the FileHandle base may lie at
// another address within the object.
FileHandle* stream_at(const char* address_text) {
    void* address = nullptr;
    if (std::sscanf(address_text, "%p", &address) != 1 || address == nullptr) {
        return nullptr;
    }
    return static_cast<Stream*>(address);
}

// The update bit is tested first because it decides the access on its own. For "w+" the mode is 2
// | 4 = 6, which gives RDWR | CREAT | TRUNC (0x602); plain "w" is 4 and gives 0x601; "r+" is 2 and
// gives RDWR alone, so it creates nothing.
int file_system_flags(int openmode) {
    int flags;
    if (openmode & kOpenUpdate) {
        flags = STDIO_O_RDWR;
    } else if (openmode & kOpenWrite) {
        flags = STDIO_O_WRONLY;
    } else if (openmode & kOpenAppend) {
        flags = STDIO_O_WRONLY | STDIO_O_APPEND;
    } else {
        flags = STDIO_O_RDONLY;
    }
    if (openmode & (kOpenWrite | kOpenAppend)) {
        flags |= STDIO_O_CREAT;
    }
    if (openmode & kOpenWrite) {
        flags |= STDIO_O_TRUNC;
    }
    return flags;
}

// "/name" gives the FileLike `name`; "/name/path" what the FileSystemLike `name` opens at path.
FileHandle* named_handle(const char* name, int openmode) {
    if (name[0] != '/') {
        return nullptr;
    }
    const char* object_name = name + 1;
    const char* slash = std::strchr(object_name, '/');
    // The object name is not terminated at the slash, so lookup needs its length: "/sd/log.txt"
    // looks up 2 characters and later opens "log.txt".
    const unsigned length =
        slash != nullptr ? static_cast<unsigned>(slash - object_name) : std::strlen(object_name);
    Base* object = Base::lookup(object_name, length);
    if (object == nullptr) {
        return nullptr;
    }
    if (slash != nullptr) {
        // The cast gives null when the object is not a file system, so a path below a plain
        // FileLike fails to open.
        auto* file_system = dynamic_cast<FileSystemLike*>(object);
        return file_system != nullptr ? file_system->open(slash + 1, file_system_flags(openmode))
                                      : nullptr;
    }
    return dynamic_cast<FileLike*>(object);
}

}  // namespace

// Only clears the entries and does not call close() on the handle. It scans the whole table
// because _sys_open does not stop one handle from being bound twice.
void unbind_filehandle(FileHandle* handle) {
    for (FileHandle*& entry : filehandles) {
        if (entry == handle) {
            entry = nullptr;
        }
    }
}

int _sys_open(const char* name, int openmode) {
    const int standard = standard_descriptor(name);
    if (standard >= 0) {
        open_console_uart();
        return standard;
    }
    // The slot is found before the name is resolved, so a full table fails here and no file system
    // has opened a file that nobody would close. Standard names need no slot and still open when
    // the table is full.
    const int entry = free_entry();
    if (entry < 0) {
        return -1;
    }
    FileHandle* handle = name[0] == ':' ? stream_at(name + 1) : named_handle(name, openmode);
    if (handle == nullptr) {
        return -1;
    }
    filehandles[entry] = handle;
    // Entry 0 becomes descriptor 3 and entry 15 becomes 18; bound_filehandle subtracts the same
    // offset.
    return entry + kFirstTableDescriptor;
}

int _sys_close(int fh) {
    if (is_standard(fh)) {
        return 0;
    }
    FileHandle* handle = bound_filehandle(fh);
    if (handle == nullptr) {
        return -1;
    }
    // The slot is freed before close() runs, so the descriptor is free whatever close() returns,
    // and the handle is not touched afterwards.
    filehandles[fh - kFirstTableDescriptor] = nullptr;
    return handle->close();
}

int _sys_read(int fh, unsigned char* buffer, unsigned int length, int /*mode*/) {
    if (is_standard(fh)) {
        // A zero-length read has nowhere to put a byte: it takes none from the UART.
        if (length == 0) {
            return 0;
        }
        buffer[0] = static_cast<unsigned char>(serial_getc(console_uart));
        // One byte was delivered: a request for 64 returns 63, which stdio_read reports as 1.
        return static_cast<int>(length - 1);
    }
    FileHandle* handle = bound_filehandle(fh);
    if (handle == nullptr) {
        return -1;
    }
    // A -1 from the handle survives the subtraction: with length 64 the result is 65, and
    // stdio_read computes 64 - 65 = -1.
    return static_cast<int>(length - handle->read(buffer, length));
}

int _sys_write(int fh, const unsigned char* buffer, unsigned int length, int /*mode*/) {
    if (is_standard(fh)) {
        for (unsigned int i = 0; i < length; ++i) {
            serial_putc(console_uart, buffer[i]);
        }
        return 0;
    }
    FileHandle* handle = bound_filehandle(fh);
    if (handle == nullptr) {
        return -1;
    }
    return static_cast<int>(length - handle->write(buffer, length));
}

int _sys_seek(int fh, long position) {
    if (is_standard(fh)) {
        return 0;
    }
    FileHandle* handle = bound_filehandle(fh);
    if (handle == nullptr) {
        return -1;
    }
    // The 0 is SEEK_SET, so `position` counts from the start; any result other than -1 counts as
    // success.
    return handle->lseek(position, 0) == -1 ? -1 : 0;
}

int _sys_istty(int fh) {
    if (is_standard(fh)) {
        return 0;
    }
    FileHandle* handle = bound_filehandle(fh);
    return handle != nullptr ? handle->isatty() : -1;
}

}  // namespace kestrevane
