#ifndef KESTREVANE_TESTS_TRIAL_COUNTER_H
#define KESTREVANE_TESTS_TRIAL_COUNTER_H

#include "rpc/Base.h"

namespace kestrevane {

// The trial build's extra class: a count that "add" raises by one. It takes no pins and no
// peripheral, so any board runs it; it exists only to show that one more registered class
// changes no test but its own.
class Counter : public Base {
public:
    static rpc_class* get_rpc_class() { return &rpc_record; }
    const rpc_method* get_rpc_methods() override { return rpc_methods; }
    static rpc_class rpc_record;
    static const rpc_method rpc_methods[];

    explicit Counter(const char* name = nullptr);

    void add();
    int read();

private:
    int _count;
};

}  // namespace kestrevane

#endif
