#ifndef KESTREVANE_RPC_BASE_H
#define KESTREVANE_RPC_BASE_H

#include "rpc/records.h"

namespace kestrevane {

// Root of every object a command can address: its name, its place in the live-object list and
// the class list that commands reach by name.
class Base {
public:
    // A named object enters the live-object list at once; a null name leaves it out.
    explicit Base(const char* name = nullptr);
    // Unlinks a named object; never frees the name (its owner does).
    virtual ~Base();

    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;

    // Runs or lists one of this object's methods, walking its chain of method tables.
    virtual bool rpc(const char* method, const char* arguments, char* result);
    virtual const rpc_method* get_rpc_methods();

    // Resolves `name` to an object, else to a class, and dispatches; empty name lists all.
    static bool rpc(const char* name, const char* method, const char* arguments, char* result);

    // Names an object after construction; the pointer is stored, not copied.
    void register_object(const char* name);
    // "obj" and the object's address as eight upper-case hex digits, in a new char[12].
    static char* new_name(Base* object);
    // Newest object whose name is exactly the first `len` characters of `name`, or null.
    static Base* lookup(const char* name, unsigned int len);

    // Method "delete": destroys an object made by "new" together with its name.
    void delete_self();
    // Class functions of Base: "clear" destroys every object made by "new"; "objects" lists them.
    static void clear(const char* arguments, char* result);
    static void list_objs(const char* arguments, char* result);

    // Puts C's record in front of the class list. A registered record always has a successor
    // (Base is last), so registering a class again leaves the list as it is.
    template<class C>
    static void add_rpc_class() {
        rpc_class* record = C::get_rpc_class();
        if (record->next != nullptr) {
            return;
        }
        record->next = _classes;
        _classes = record;
    }

    // The body of "new": builds a T on the heap from the decoded arguments (the name last),
    // hands it its name array, names it when no name was given and returns the name.
    template<class T, class... A>
    static const char* construct(A... args) {
        T* object = new T(answerable(args)...);
        object->_rpc_created = true;
        if (object->_name == nullptr) {
            object->register_object(new_name(object));
        }
        return object->_name;
    }

    Base* _next;
    const char* _name;
    bool _rpc_created;

    static Base* _head;

private:
    // Every answer is one line, so a name never holds a line feed or carriage return: such a
    // name is freed and taken as none, as text that forms no name is. Other arguments pass.
    static const char* answerable(const char* name);
    template<class A>
    static A answerable(A argument) {
        return argument;
    }

    static const rpc_method methods[];
    static const rpc_function _base_funcs[];
    static rpc_class _base_class;
    static rpc_class* _classes;
};

}  // namespace kestrevane

#endif
