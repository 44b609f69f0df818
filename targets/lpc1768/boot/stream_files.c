/* Where newlib keeps the FILEs of the firmware's streams (Stream opens its own, named ":" and
 * its address): in a chain of their own, not in the one that newlib walks before each refill of
 * an unbuffered FILE. Each byte the console reads refills it, and the walk (which flushes every
 * line-buffered output FILE, as C asks) would cost it some 13 instructions per other stream. A
 * stream's FILE is unbuffered from its construction on, so the walk never had anything to flush
 * in it; the standard FILEs stay where the walk finds them. Linked with -Wl,--wrap=fopen. */

#include <stdio.h>
#include <sys/reent.h>

FILE* __real_fopen(const char* name, const char* mode);
/* newlib's own set-up of the standard FILEs, which a first fopen would run. */
void __sinit(struct _reent* reent);

static struct _glue stream_files;

FILE* __wrap_fopen(const char* name, const char* mode) {
    if (name[0] != ':') {
        return __real_fopen(name, mode);
    }
    struct _reent* global = _GLOBAL_REENT;
    /* Before the swap, or the set-up would put the standard FILEs in the streams' chain. */
    if (!global->__sdidinit) {
        __sinit(global);
    }
    /* newlib takes a free FILE from, and adds blocks of FILEs to, the global chain. */
    const struct _glue standard_files = global->__sglue;
    global->__sglue = stream_files;
    FILE* file = __real_fopen(name, mode);
    stream_files = global->__sglue;
    global->__sglue = standard_files;
    return file;
}
