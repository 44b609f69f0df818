/*
 * Finds objects by name through hashed chains whose links lie in the objects themselves. Each
 * window of addresses has its own bucket heads; not_indexed counts the objects that got no window.
 * add puts an object into the chain for its name, and unlink hashes the current name to find that
 * chain again, so it must run before the name changes. find searches one bucket per window, or the
 * whole list while the chains are incomplete. After suspend, the chains count again only once
 * rebuild has run.
 */
#include "rpc/name_index.h"

#include <cstdint>
#include <cstring>

#include "rpc/Base.h"

namespace kestrevane {

namespace {

constexpr unsigned int kBuckets = 64;  // a power of two
constexpr unsigned int kWindows = 3;
constexpr unsigned int kWindowShift = 25;
constexpr std::uintptr_t kWindowMask = (std::uintptr_t{1} << kWindowShift) - 1;
// Link values: 0 ends a chain; an object outside every window of the index has kNotIndexed.
constexpr std::uint32_t kEndOfChain = 0;
constexpr std::uint32_t kNotIndexed = 0xFFFFFF;
// Offsets reach 0x7FFFFF in 4-byte units and are stored plus one, so the highest link is 0x800000.
static_assert(((kWindowMask >> 2) + 1) < kNotIndexed, "a window's links fit in three bytes");

struct Window {
    std::uintptr_t id;  // the address's bits above the window, plus one; 0 for a free window
    unsigned int objects;
    Base* heads[kBuckets];
};

Window windows[kWindows];
unsigned int not_indexed;  // listed objects outside every window

// Without the plus one, addresses in the lowest window would get the id of a free one. An object
// at 0x2007C010 has id 17.
std::uintptr_t window_id(const Base* object) {
    return (reinterpret_cast<std::uintptr_t>(object) >> kWindowShift) + 1;
}

Window* window_of(const Base* object) {
    const std::uintptr_t id = window_id(object);
    for (Window& window : windows) {
        if (window.id == id) {
            return &window;
        }
    }
    return nullptr;
}

// An existing window is looked for first: two entries with the same id would split its chains.
// Null means that other address ranges hold all the windows.
Window* claim_window(const Base* object) {
    if (Window* window = window_of(object)) {
        return window;
    }
    for (Window& window : windows) {
        if (window.id == 0) {
            window.id = window_id(object);
            return &window;
        }
    }
    return nullptr;
}

unsigned int bucket(const char* name, unsigned int len) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned int i = 0; i < len; ++i) {
        hash = (hash ^ static_cast<unsigned char>(name[i])) * 16777619u;
    }
    // The mask keeps only the low six bits, so the high half is folded into them first.
    return (hash ^ (hash >> 16)) & (kBuckets - 1);
}

// The candidate's NUL must stand exactly at len: "led" with len 3 does not match an object named
// "led1".
bool matches(const Base* object, const char* name, unsigned int len) {
    const char* candidate = object->name();
    unsigned int i = 0;
    while (i < len && candidate[i] != '\0' && candidate[i] == name[i]) {
        ++i;
    }
    return i == len && candidate[len] == '\0';
}

unsigned int bucket_of(const Base* object) {
    return bucket(object->name(), static_cast<unsigned int>(std::strlen(object->name())));
}

Base* walk_list(const char* name, unsigned int len) {
    for (Base* object = Base::newest(); object != nullptr; object = object->older()) {
        if (matches(object, name, len)) {
            return object;
        }
    }
    return nullptr;
}

}  // namespace

std::uint32_t NameIndex::link(const Base* object) {
    const unsigned char* bytes = object->_index_link;
    return bytes[0] | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16);
}

void NameIndex::set_link(Base* object, std::uint32_t value) {
    object->_index_link[0] = static_cast<unsigned char>(value);
    object->_index_link[1] = static_cast<unsigned char>(value >> 8);
    object->_index_link[2] = static_cast<unsigned char>(value >> 16);
}

Base* NameIndex::next(const Base* object) {
    const std::uint32_t value = link(object);
    if (value == kEndOfChain) {
        return nullptr;
    }
    // A link holds no window bits; they come from the object that carries it. Link 0x1F005 in an
    // object at 0x2007C000 leads to 0x2007C010.
    const std::uintptr_t window = reinterpret_cast<std::uintptr_t>(object) & ~kWindowMask;
    return reinterpret_cast<Base*>(window | (std::uintptr_t{value - 1} << 2));
}

void NameIndex::set_next(Base* object, const Base* next) {
    const auto offset = reinterpret_cast<std::uintptr_t>(next) & kWindowMask;
    set_link(object, next == nullptr ? kEndOfChain : static_cast<std::uint32_t>(offset >> 2) + 1);
}

static_assert(alignof(Base) >= 4, "links count in 4-byte units");

void NameIndex::add(Base* object) {
    if (_suspended) {
        return;
    }
    Window* window = claim_window(object);
    if (window == nullptr) {
        set_link(object, kNotIndexed);
        ++not_indexed;
        return;
    }
    const unsigned int b = bucket_of(object);
    // The chain keeps list order: behind the nearest newer object of the same chain. A newly
    // named object is the list's head, so only renaming walks.
    Base* newer = nullptr;
    // The object must already be listed, as the loop ends only on reaching it. Each hit replaces
    // the last, which leaves the direct predecessor in the chain.
    for (Base* other = Base::newest(); other != object; other = other->older()) {
        if (link(other) != kNotIndexed && window_of(other) == window && bucket_of(other) == b) {
            newer = other;
        }
    }
    if (newer == nullptr) {
        set_next(object, window->heads[b]);
        window->heads[b] = object;
    } else {
        set_next(object, next(newer));
        set_next(newer, object);
    }
    ++window->objects;
}

void NameIndex::unlink(Base* object) {
    // An object without a window is in no chain, so only the count changes; at zero, find can use
    // the chains again.
    if (link(object) == kNotIndexed) {
        --not_indexed;
        return;
    }
    Window* window = window_of(object);
    const unsigned int b = bucket_of(object);
    Base* previous = nullptr;
    Base* at = window->heads[b];
    while (at != nullptr && at != object) {
        previous = at;
        at = next(at);
    }
    if (at == nullptr) {
        return;
    }
    if (previous == nullptr) {
        window->heads[b] = next(object);
    } else {
        set_next(previous, next(object));
    }
    // An emptied window gets id 0 again, so claim_window can give it to another address range.
    if (--window->objects == 0) {
        *window = Window{};
    }
}

Base* NameIndex::find(const char* name, unsigned int len) {
    if (_suspended || not_indexed > 0) {
        return walk_list(name, len);
    }
    const unsigned int b = bucket(name, len);
    // One slot per window is enough: the search stops at the first match, which is that window's
    // newest because chains keep list order.
    Base* found[kWindows];
    unsigned int count = 0;
    for (const Window& window : windows) {
        for (Base* object = window.heads[b]; object != nullptr; object = next(object)) {
            if (matches(object, name, len)) {
                found[count++] = object;
                break;
            }
        }
    }
    if (count <= 1) {
        return count == 0 ? nullptr : found[0];
    }
    // The same name in two windows: the newer is the one the list reaches first.
    for (Base* object = Base::newest(); object != nullptr; object = object->older()) {
        for (unsigned int i = 0; i < count; ++i) {
            if (found[i] == object) {
                return object;
            }
        }
    }
    return nullptr;
}

void NameIndex::suspend() { _suspended = true; }

void NameIndex::rebuild() {
    _suspended = false;
    not_indexed = 0;
    for (Window& window : windows) {
        window = Window{};
    }
    // Newest first, each object behind the chain's last: chains in list order.
    for (Base* object = Base::newest(); object != nullptr; object = object->older()) {
        Window* window = claim_window(object);
        if (window == nullptr) {
            set_link(object, kNotIndexed);
            ++not_indexed;
            continue;
        }
        const unsigned int b = bucket_of(object);
        // The old link may still lead into a former chain, and the walk to the last object would
        // follow it.
        set_next(object, nullptr);
        if (window->heads[b] == nullptr) {
            window->heads[b] = object;
        } else {
            Base* last = window->heads[b];
            while (next(last) != nullptr) {
                last = next(last);
            }
            set_next(last, object);
        }
        ++window->objects;
    }
}

}  // namespace kestrevane
