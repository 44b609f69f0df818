#ifndef KESTREVANE_SRC_EXTRA_CLASSES_RPC_EXTRA_CLASSES_H
#define KESTREVANE_SRC_EXTRA_CLASSES_RPC_EXTRA_CLASSES_H

// The image registers exactly the classes of src/rpc_class_list.h: none more.
#define KV_EXTRA_RPC_CLASSES(X)

#endif
