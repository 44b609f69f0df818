#ifndef KESTREVANE_FUZZ_HARNESS_CLASS_LIST_H
#define KESTREVANE_FUZZ_HARNESS_CLASS_LIST_H

namespace harness {

// The classes main registers, in its order, so that listings read as on the board. Once per
// process: a second registration would loop the class list.
void register_classes_once();

}  // namespace harness

#endif
