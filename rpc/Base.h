#ifndef KESTREVANE_RPC_BASE_H
#define KESTREVANE_RPC_BASE_H

#include "rpc/records.h"

namespace kestrevane {

class NameIndex;

// Root of every object a command can address: its name, its place in the live-object list and
// the class list that commands reach by name. The list is Base's own: others read it through
// newest() and older() and change it only by naming and destroying objects.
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

    // The live-object list, newest first: its head (null when empty) and each object's successor.
    static Base* newest() { return _head; }
    Base* older() const { return _next; }
    const char* name() const { return _name; }
    // Set for objects made by "new", which own their name.
    bool rpc_created() const { return _rpc_created; }

    // Method "delete": destroys an object made by "new" together with its name.
    void delete_self();
    // Destroys a listed object and then frees its name with array delete, made by "new" or not.
    static void destroy_with_name(Base* object);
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
    // hands it its name array and names it when no name was given.
    template<class T, class... A>
    static T* construct_object(A... args) {
        T* object = new T(answerable(args)...);
        object->_rpc_created = true;
        if (object->_name == nullptr) {
            object->register_object(new_name(object));
        }
        return object;
    }
    // The same, answering the object's name.
    template<class T, class... A>
    static const char* construct(A... args) {
        return construct_object<T, A...>(args...)->_name;
    }

private:
    friend class NameIndex;

    // Every answer is one line, so a name never holds a line feed or carriage return: such a
    // name is freed and taken as none, as text that forms no name is. Other arguments pass.
    static const char* answerable(const char* name);
    template<class A>
    static A answerable(A argument) {
        return argument;
    }

    Base* _next;
    const char* _name;
    bool _rpc_created;
    // The next object of the same bucket in the name index (rpc/name_index.h), packed into the
    // padding behind `_rpc_created`, so that the index costs an object no memory.
    unsigned char _index_link[3];

    static Base* _head;
    static const rpc_method methods[];
    static const rpc_function _base_funcs[];
    static rpc_class _base_class;
    static rpc_class* _classes;
};

}  // namespace kestrevane

#endif
