/*
 * Carries a request from its words to the function that answers it. The four-argument rpc looks
 * for an object of that name, then for a class, and hands the method word on; the three-argument
 * one searches the object's method tables, following super from one to the next. An empty word at
 * either level asks for a listing instead. The bool tells whether the words matched, not how the
 * call went.
 */
#include <cstring>

#include "rpc/Base.h"
#include "rpc/listing.h"
#include "rpc/rpc.h"

namespace kestrevane {

namespace {

bool is_empty(const char* text) { return text == nullptr || *text == '\0'; }

// strcmp's answer of 0, with the first characters compared here: most of the classes differ
// there, and a call of strcmp costs more than the whole test.
bool same_word(const char* a, const char* b) { return a[0] == b[0] && (a[0] == '\0' || std::strcmp(a + 1, b + 1) == 0); }

void list_everything(const rpc_class* classes, char* result) {
    Listing listing(result);
    // Once full() is set a further add would change nothing, so both walks end early.
    for (Base* object = Base::newest(); object != nullptr && !listing.full(); object = object->older()) {
        listing.add(object->name());
    }
    for (const rpc_class* c = classes; c != nullptr && !listing.full(); c = c->next) {
        listing.add(c->name);
    }
}

const rpc_class* find_class(const rpc_class* classes, const char* name) {
    for (const rpc_class* c = classes; c != nullptr; c = c->next) {
        if (same_word(c->name, name)) {
            return c;
        }
    }
    return nullptr;
}

bool call_class_function(const rpc_class* c, const char* method, const char* arguments,
                         char* result) {
    if (is_empty(method)) {
        if (result != nullptr) {
            Listing listing(result);
            // The array carries no count: an entry with a null name ends it.
            for (const rpc_function* f = c->static_functions; f->name != nullptr; ++f) {
                listing.add(f->name);
            }
        }
        return true;
    }
    for (const rpc_function* f = c->static_functions; f->name != nullptr; ++f) {
        if (std::strcmp(f->name, method) == 0) {
            f->caller(arguments, result);
            return true;
        }
    }
    return false;
}

}  // namespace

bool Base::rpc(const char* name, const char* method, const char* arguments, char* result) {
    // Cleared before the lookup, so an unmatched name leaves an empty string instead of old text.
    if (result != nullptr) {
        *result = '\0';
    }
    if (is_empty(name)) {
        if (result != nullptr) {
            list_everything(_classes, result);
        }
        return true;
    }
    // Objects first: an object named like a class hides that class.
    if (Base* object = lookup(name, static_cast<unsigned int>(std::strlen(name)))) {
        return object->rpc(method, arguments, result);
    }
    // An unknown name answers false even when the method is empty.
    const rpc_class* c = find_class(_classes, name);
    return c != nullptr && call_class_function(c, method, arguments, result);
}

bool Base::rpc(const char* method, const char* arguments, char* result) {
    const rpc_method* table = get_rpc_methods();
    if (is_empty(method)) {
        if (result != nullptr) {
            Listing listing(result);
            for (;;) {
                // The loop leaves table on its null-named last entry, and super is read from that
                // entry.
                for (; table->name != nullptr; ++table) {
                    listing.add(table->name);
                }
                if (table->super == nullptr) {
                    break;
                }
                table = table->super(this);
            }
        }
        return true;
    }
    // Tables are searched in super order, so of two methods with the same name the one met first
    // is called.
    for (;;) {
        for (; table->name != nullptr; ++table) {
            if (std::strcmp(table->name, method) == 0) {
                // The method may destroy this object ("delete"): nothing touches it afterwards.
                table->caller(this, arguments, result);
                return true;
            }
        }
        if (table->super == nullptr) {
            return false;
        }
        table = table->super(this);
    }
}

}  // namespace kestrevane
