#ifndef KESTREVANE_TESTS_UNIT_RPC_TEST_CLASSES_H
#define KESTREVANE_TESTS_UNIT_RPC_TEST_CLASSES_H

#include <string>

#include "rpc/rpc.h"

// Small classes shaped like the firmware's: each exercises one kind of table or adapter.
// Registered once for the whole test program, in this order: Probe, Recorder, Leaf, Layered, Raw.
namespace kestrevane::testing {

// A pin object: "new" with a pin and a name; "write", "read"; chains to Base.
class Probe : public Base {
public:
    Probe(PinName pin, const char* name) : Base(name), _pin(pin) {}
    ~Probe() override { ++destroyed; }

    void write(int value) { _value = value; }
    int read() { return _value; }
    PinName pin() const { return _pin; }

    const rpc_method* get_rpc_methods() override { return rpc_methods; }
    static rpc_class* get_rpc_class();
    static const rpc_method rpc_methods[];

    static int destroyed;

private:
    PinName _pin;
    int _value = 0;
};

// Every member shape the adapters bind; "new" with a name only. Records what it was given.
class Recorder : public Base {
public:
    explicit Recorder(const char* name) : Base(name) {}

    void touch() { ++touches; }
    int count() { return touches; }
    float ratio() { return stored_float; }
    unsigned short level() { return stored_level; }
    void set_int(int value) { first = value; }
    void set_float(float value) { stored_float = value; }
    void set_level(unsigned short value) { stored_level = value; }
    void pair(int a, int b) {
        first = a;
        second = b;
    }
    virtual int scaled(int value) { return 2 * value; }
    int text(const char* value) {
        text_was_null = value == nullptr;
        last_text = value != nullptr ? value : "";
        return static_cast<int>(last_text.size());
    }

    const rpc_method* get_rpc_methods() override { return rpc_methods; }
    static rpc_class* get_rpc_class();
    static const rpc_method rpc_methods[];

    int touches = 0;
    int first = -100;
    int second = -100;
    float stored_float = 0.0f;
    unsigned short stored_level = 0;
    std::string last_text;
    bool text_was_null = false;
};

// Reached through a Recorder table entry: a virtual member runs on the dynamic type.
class TripleRecorder : public Recorder {
public:
    using Recorder::Recorder;
    int scaled(int value) override { return 3 * value; }
};

// A table that ends the chain itself, as BusIn's does: no "delete". "new" with two pins.
class Leaf : public Base {
public:
    Leaf(PinName, PinName, const char* name) : Base(name) {}
    ~Leaf() override { ++destroyed; }

    int read() { return 5; }

    const rpc_method* get_rpc_methods() override { return rpc_methods; }
    static rpc_class* get_rpc_class();
    static const rpc_method rpc_methods[];

    static int destroyed;
};

// An unregistered middle class, as Stream is: its table chains on to Base.
class Middle : public Base {
public:
    explicit Middle(const char* name) : Base(name) {}

    int shared() { return 2; }
    int middle() { return 20; }

    const rpc_method* get_rpc_methods() override { return rpc_methods; }
    static const rpc_method rpc_methods[];
};

// Three tables in its chain; its own "shared" hides Middle's. "new" with three pins.
class Layered : public Middle {
public:
    Layered(PinName, PinName, PinName, const char* name) : Middle(name) {}

    int own() { return 10; }
    int shared() { return 1; }

    const rpc_method* get_rpc_methods() override { return rpc_methods; }
    static rpc_class* get_rpc_class();
    static const rpc_method rpc_methods[];
};

// A class of hand-written functions: "args" answers with the argument text it was handed.
class Raw {
public:
    static rpc_class* get_rpc_class();
};

void register_test_classes();

}  // namespace kestrevane::testing

#endif
