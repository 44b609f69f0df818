/* What the C run-time's start files would define; the image links without them. */

/* __libc_init_array calls these around the init arrays; there is nothing to run there. */
void _init(void) {}
void _fini(void) {}

/* The static destructors are registered against this module handle. */
void* __dso_handle = 0;
