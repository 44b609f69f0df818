/* Where newlib keeps the FILEs of the firmware's streams (Stream opens its own, named ":" and
 * its address). newlib walks every FILE of its chain before each refill of an unbuffered FILE,
 * to flush the line-buffered output ones as C asks; each byte the console reads refills it, and
 * each FILE in the chain would cost it some 13 instructions. So streams never grow that chain:
 * a stream takes a free FILE there (the console takes the one beside the standard FILEs, as it
 * always did) and otherwise one from a chain of their own, which grows by the same blocks at
 * the same moments, so the heap is laid out as before. A stream's FILE is unbuffered from its
 * construction on: the walk never had anything to flush in it. Linked with -Wl,--wrap=fopen. */

#include <stdio.h>
#include <sys/reent.h>

FILE* __real_fopen(const char* name, const char* mode);
/* newlib's own set-up of the standard FILEs, which a first fopen would run. */
void __sinit(struct _reent* reent);

static struct _glue stream_files;

static int holds_free_file(const struct _glue* chain) {
    for (; chain != NULL; chain = chain->_next) {
        for (int i = 0; i < chain->_niobs; ++i) {
            if (chain->_iobs[i]._flags == 0) {
                return 1;
            }
        }
    }
    return 0;
}

FILE* __wrap_fopen(const char* name, const char* mode) {
    if (name[0] != ':') {
        return __real_fopen(name, mode);
    }
    struct _reent* global = _GLOBAL_REENT;
    /* Before the swap, or the set-up would put the standard FILEs in the streams' chain. */
    if (!global->__sdidinit) {
        __sinit(global);
    }
    if (holds_free_file(&global->__sglue)) {
        return __real_fopen(name, mode);
    }
    /* newlib takes a free FILE from, and adds blocks of FILEs to, the global chain. */
    const struct _glue standard_files = global->__sglue;
    global->__sglue = stream_files;
    FILE* file = __real_fopen(name, mode);
    stream_files = global->__sglue;
    global->__sglue = standard_files;
    return file;
}
