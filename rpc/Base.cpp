#include "rpc/Base.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "rpc/listing.h"
#include "rpc/name_index.h"
#include "rpc/rpc.h"

namespace kestrevane {

Base* Base::_head = nullptr;

const rpc_function Base::_base_funcs[] = {
    {"clear", &Base::clear},
    {"objects", &Base::list_objs},
    {nullptr, nullptr},
};

rpc_class Base::_base_class = {"Base", Base::_base_funcs, nullptr};

// Constant-initialised, so Base is in the class list before any constructor runs.
rpc_class* Base::_classes = &Base::_base_class;

const rpc_method Base::methods[] = {
    {"delete", &rpc_method_caller<Base, &Base::delete_self>},
    rpc_method_end(),
};

Base::Base(const char* name) : _next(nullptr), _name(name), _rpc_created(false), _index_link{} {
    if (name != nullptr) {
        _next = _head;
        _head = this;
        NameIndex::add(this);
    }
}

Base::~Base() {
    if (_name == nullptr) {
        return;
    }
    NameIndex::remove(this);
    Base** link = &_head;
    while (*link != nullptr && *link != this) {
        link = &(*link)->_next;
    }
    if (*link == this) {
        *link = _next;
    }
}

const rpc_method* Base::get_rpc_methods() { return methods; }

void Base::register_object(const char* name) {
    if (name == nullptr) {
        return;
    }
    if (_name == nullptr) {
        _next = _head;
        _head = this;
    } else {
        NameIndex::remove(this);  // under its old name; it keeps its place in the list
    }
    _name = name;
    NameIndex::add(this);
}

char* Base::new_name(Base* object) {
    constexpr std::size_t kGeneratedNameSize = 12;  // "obj", eight hex digits, NUL
    char* name = new char[kGeneratedNameSize];
    // The low 32 bits: the whole address on the chip, and still eight digits on a host.
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(object));
    std::snprintf(name, kGeneratedNameSize, "obj%08lX", static_cast<unsigned long>(address));
    return name;
}

const char* Base::answerable(const char* name) {
    if (name == nullptr || std::strpbrk(name, "\r\n") == nullptr) {
        return name;
    }
    delete[] name;
    return nullptr;
}

Base* Base::lookup(const char* name, unsigned int len) { return NameIndex::find(name, len); }

// The object goes first, so that a destructor that still looks at its name finds it intact.
void Base::destroy_with_name(Base* object) {
    const char* name = object->_name;
    delete object;
    delete[] name;
}

void Base::delete_self() {
    if (_rpc_created) {
        destroy_with_name(this);
    }
}

void Base::clear(const char*, char*) {
    // Each object leaves the list here, ahead of its destructor, and goes as an unnamed one,
    // whose destructor has nothing to unlink: no walk and no index work per object. The index is
    // rebuilt once for the few that stay.
    NameIndex::suspend();
    Base** link = &_head;
    while (Base* object = *link) {
        if (!object->_rpc_created) {
            link = &object->_next;
            continue;
        }
        *link = object->_next;
        const char* name = object->_name;
        object->_name = nullptr;
        delete object;
        delete[] name;
    }
    NameIndex::rebuild();
}

void Base::list_objs(const char*, char* result) {
    if (result == nullptr) {
        return;
    }
    Listing listing(result);
    for (Base* object = _head; object != nullptr && !listing.full(); object = object->_next) {
        if (object->_rpc_created) {
            listing.add(object->_name);
        }
    }
}

}  // namespace kestrevane
