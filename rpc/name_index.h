#ifndef KESTREVANE_RPC_NAME_INDEX_H
#define KESTREVANE_RPC_NAME_INDEX_H

#include <cstdint>

namespace kestrevane {

class Base;

// A hash of the live objects' names beside the object list, so that finding a name costs the
// same behind any number of objects. Each bucket is a chain of objects in list order (newest
// first), linked through the three spare bytes of each Base: a link holds an address within a
// 32 MiB window of memory in 4-byte units, so a chain stays within one window and each window
// has buckets of its own (the chip's RAM lies in two; a host's objects in a few). An object in
// a window beyond those the index holds is simply not indexed: while any is listed, finding a
// name walks the whole list, as it also does while the index is suspended.
class NameIndex {
public:
    // `object` has just been named and linked into the list (anywhere: renaming keeps its place).
    static void add(Base* object);
    // `object` is still named and listed, and is about to leave the list or change its name.
    // Nothing to do while the index is suspended: rebuild() indexes whoever is still listed.
    static void remove(Base* object) {
        if (!_suspended) {
            unlink(object);
        }
    }
    // The newest listed object named exactly the first `len` characters of `name`, or null.
    static Base* find(const char* name, unsigned int len);

    // For destroying many objects at once: add and remove do nothing until rebuild(), which
    // indexes the list as it then is.
    static void suspend();
    static void rebuild();

private:
    static void unlink(Base* object);
    static inline bool _suspended = false;

    // The three link bytes of an object, and the chain's next object (in the same window).
    static std::uint32_t link(const Base* object);
    static void set_link(Base* object, std::uint32_t value);
    static Base* next(const Base* object);
    static void set_next(Base* object, const Base* next);
};

}  // namespace kestrevane

#endif
