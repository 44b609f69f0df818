// The name index beside the object list: every lookup must answer what a walk of the list from
// its head answers, whatever was named, renamed, deleted and cleared before, and wherever in
// memory the objects lie.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/rpc/rpc_fixture.h"

namespace kestrevane::testing {
namespace {

Base* newest_by_walk(const std::string& name) {
    for (Base* object = Base::newest(); object != nullptr; object = object->older()) {
        if (name == object->name()) {
            return object;
        }
    }
    return nullptr;
}

class NameIndexTest : public RpcTest {
protected:
    void expect_lookups_match_the_list(const std::vector<std::string>& names, const char* step) {
        for (const std::string& name : names) {
            ASSERT_EQ(Base::lookup(name.c_str(), static_cast<unsigned>(name.size())), newest_by_walk(name))
                << name << " after " << step;
        }
    }
};

// Few names for many objects, so names repeat and buckets hold several: objects made by "new",
// objects the program owns on the heap and on the stack (another window of memory), renamed,
// deleted from anywhere in the list, and cleared.
TEST_F(NameIndexTest, LookupsAgreeWithTheListThroughAnyHistory) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back("n" + std::to_string(i * 7919 % 1000));
    }
    std::mt19937 random(26);
    std::vector<std::unique_ptr<Base>> owned;
    Base on_stack_a(names[3].c_str());
    Base on_stack_b(names[5].c_str());
    for (int step = 0; step < 3000; ++step) {
        const std::string& name = names[random() % names.size()];
        switch (random() % 8) {
        case 0:
        case 1:
        case 2: run("/Probe/new p5 " + name + "\n"); break;
        case 3: owned.push_back(std::make_unique<Base>(name.c_str())); break;
        case 4:
            if (!owned.empty()) owned.erase(owned.begin() + random() % owned.size());
            break;
        case 5: run("/" + name + "/delete\n"); break;
        case 6:
            if (!owned.empty()) owned[random() % owned.size()]->register_object(name.c_str());
            break;
        case 7:
            if (random() % 20 == 0) run("/Base/clear\n");
            break;
        }
        expect_lookups_match_the_list(names, ("step " + std::to_string(step)).c_str());
    }
}

// Memory far apart, one page in each of more 32 MiB windows than the index holds: the objects
// beyond them are found by walking the list until they are gone.
TEST_F(NameIndexTest, ObjectsInMoreWindowsThanTheIndexHoldsAreStillFound) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<void*> pages;
    std::vector<Base*> objects;
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        names.push_back("far" + std::to_string(i % 4));
    }
    auto* hint = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(&page) & ~((std::uintptr_t{1} << 25) - 1));
    for (std::size_t i = 0; i < names.size(); ++i) {
        void* memory = mmap(hint - (i + 8) * (std::uintptr_t{1} << 26), page, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(memory, MAP_FAILED);
        pages.push_back(memory);
        objects.push_back(new (memory) Base(names[i].c_str()));
        expect_lookups_match_the_list(names, "naming");
    }
    run("/Probe/new p5 far1\n");
    expect_lookups_match_the_list(names, "a newer object");
    for (std::size_t i = 0; i < objects.size(); ++i) {
        objects[i]->~Base();
        munmap(pages[i], page);
        expect_lookups_match_the_list(names, "destruction");
    }
}

}  // namespace
}  // namespace kestrevane::testing
