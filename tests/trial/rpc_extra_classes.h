#ifndef KESTREVANE_TESTS_TRIAL_RPC_EXTRA_CLASSES_H
#define KESTREVANE_TESTS_TRIAL_RPC_EXTRA_CLASSES_H

// The trial build (KV_EXTRA_TEST_CLASS) registers Counter after the image's classes, so it
// leads the class listing.
#include "tests/trial/Counter.h"

#define KV_EXTRA_RPC_CLASSES(X) X(Counter)

#endif
