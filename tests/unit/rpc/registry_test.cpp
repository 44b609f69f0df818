/*
 * Follows objects through their life in the registry: created by "new" or by the program, named,
 * found, listed, renamed and destroyed. Most tests send command lines through run(), compare the
 * answers, and look at last_return for whether the line was dispatched. Some also inspect the list
 * directly with Base::newest(), older() and lookup(). The objects share one list with the newest
 * first, so the order in which a test creates them decides what it expects.
 */
#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "tests/unit/rpc/rpc_fixture.h"

namespace kestrevane::testing {
namespace {

TEST_F(RpcTest, NewAnswersTheGivenNameAndTheObjectIsReachedByIt) {
    EXPECT_EQ(run("/Probe/new LED1 led\n"), "led");
    EXPECT_TRUE(last_return);
    Probe* led = object<Probe>("led");
    ASSERT_NE(led, nullptr);
    EXPECT_EQ(led->pin(), LED1);
    EXPECT_TRUE(led->rpc_created());
    EXPECT_EQ(run("/led/write 1\n"), "");
    EXPECT_EQ(run("/led/read\n"), "1");
}

// The generated name carries the low 32 bits of the object's address as eight upper-case hex
// digits. On a 64-bit host the upper half is dropped, which is why the expected text is built
// through a cast to unsigned.
TEST_F(RpcTest, NewWithoutANameGeneratesObjFollowedByTheAddress) {
    const std::string name = run("/Probe/new p5\n");
    ASSERT_TRUE(std::regex_match(name, std::regex("obj[0-9A-F]{8}"))) << name;
    Probe* probe = object<Probe>(name.c_str());
    ASSERT_NE(probe, nullptr);
    char expected[16];
    std::snprintf(expected, sizeof expected, "obj%08X",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(probe)));
    EXPECT_EQ(name, expected);
    EXPECT_EQ(run("/" + name + "/read\n"), "0");
}

TEST_F(RpcTest, QuotedNameKeepsItsBlank) {
    EXPECT_EQ(run("/Recorder/new \"my timer\"\n"), "my timer");
    EXPECT_EQ(run("/Base/objects\n"), "my timer");
    // In a command line the blank ends the object name, so this looks for "my" and finds nothing,
    // although the object is listed.
    EXPECT_EQ(run("/my timer\n"), "");
}

// Every answer is one line: a name never holds the line's end, nor a CR or LF of its own.
TEST_F(RpcTest, QuotedNameStopsAtTheLineEndAndRefusesLineEndsOfItsOwn) {
    EXPECT_EQ(run("/Recorder/new \"open\r\n"), "open");
    // The first four are escapes that decode to LF, CR, LF and CR; the last is a raw CR inside the
    // quotes. The object is created in each case, but under a generated name.
    for (const char* escaped : {"\\n", "\\r", "\\x0a", "\\015", "\r"}) {
        const std::string name = run(std::string("/Recorder/new \"a") + escaped + "b\"\n");
        EXPECT_TRUE(std::regex_match(name, std::regex("obj[0-9A-F]{8}"))) << escaped << ": " << name;
    }
    EXPECT_EQ(run("/Base/objects\n").find_first_of("\r\n"), std::string::npos);
}

TEST_F(RpcTest, ObjectsListsNewestFirst) {
    EXPECT_EQ(run("/Base/objects\n"), "");
    run("/Probe/new p5 a\n");
    run("/Recorder/new b\n");
    EXPECT_EQ(run("/Base/objects ignored\n"), "b a");
}

// The second x hides the first without replacing it: it reads 0, and once it is deleted the older
// one answers again with its 7.
TEST_F(RpcTest, SameNameReachesTheNewestUntilItIsDeleted) {
    run("/Probe/new p5 x\n");
    run("/x/write 7\n");
    run("/Probe/new p6 x\n");
    EXPECT_EQ(run("/x/read\n"), "0");
    EXPECT_EQ(run("/x/delete\n"), "");
    EXPECT_EQ(run("/x/read\n"), "7");
}

// "delete" destroys the object inside its own call; the dispatcher must not touch it after.
TEST_F(RpcTest, DeleteDestroysTheObjectAndFreesItsName) {
    run("/Probe/new p5 a\n");
    run("/Probe/new p6 b\n");
    run("/Probe/new p7 c\n");
    EXPECT_EQ(run("/b/delete\n"), "");
    EXPECT_TRUE(last_return);
    EXPECT_EQ(Probe::destroyed, 1);
    EXPECT_EQ(run("/b/read\n"), "");
    EXPECT_FALSE(last_return);
    EXPECT_EQ(run("/Base/objects\n"), "c a");
    EXPECT_EQ(run("\n"), std::string("c a ") + "Raw Layered Leaf Recorder Probe Base");
}

TEST_F(RpcTest, ClearDestroysEveryObjectMadeByNewAndLeavesTheOthers) {
    Base own("own");  // made by the firmware itself: listed, never destroyed by commands
    run("/Probe/new p5 a\n");
    run("/Leaf/new p5 p6 b\n");
    run("/Probe/new p6\n");
    EXPECT_EQ(run("/Base/clear\n"), "");
    EXPECT_TRUE(last_return);
    // These two are "a" and the object with the generated name.
    EXPECT_EQ(Probe::destroyed, 2);
    EXPECT_EQ(Leaf::destroyed, 1);
    EXPECT_EQ(run("/Base/objects\n"), "");
    EXPECT_EQ(Base::newest(), &own);
    // A second clear finds nothing left to destroy and must still leave own at the head.
    EXPECT_EQ(run("/Base/clear\n"), "");
    EXPECT_EQ(Base::newest(), &own);
}

// The command is listed and dispatched, so last_return is true, but it leaves the object alive:
// its storage belongs to the program, here the stack.
TEST_F(RpcTest, ObjectsNotMadeByNewIgnoreDeleteAndAreNotInObjects) {
    Base own("own");
    EXPECT_EQ(run("/own\n"), "delete");
    EXPECT_EQ(run("/own/delete\n"), "");
    EXPECT_TRUE(last_return);
    EXPECT_EQ(object<Base>("own"), &own);
    EXPECT_EQ(run("/Base/objects\n"), "");
    EXPECT_EQ(run("\n"), std::string("own ") + "Raw Layered Leaf Recorder Probe Base");
}

TEST_F(RpcTest, ListMembershipFollowsTheNameFromConstructionToDestruction) {
    {
        // Without a name the object stays out of the list. It enters when first named, which puts
        // it in front of "first" although it was constructed earlier.
        Base unnamed(nullptr);
        EXPECT_EQ(Base::newest(), nullptr);
        EXPECT_EQ(unnamed.older(), nullptr);

        Base first("first");
        unnamed.register_object("later");
        EXPECT_EQ(Base::newest(), &unnamed);
        EXPECT_EQ(unnamed.older(), &first);

        // Renaming keeps the place in the list.
        unnamed.register_object("renamed");
        // A null name changes nothing: the object keeps "renamed".
        unnamed.register_object(nullptr);
        EXPECT_EQ(Base::newest(), &unnamed);
        EXPECT_EQ(object<Base>("renamed"), &unnamed);
        EXPECT_EQ(object<Base>("later"), nullptr);
        {
            Base middle("middle");
            EXPECT_EQ(Base::newest(), &middle);
        }
        EXPECT_EQ(Base::newest(), &unnamed);
        EXPECT_EQ(unnamed.older(), &first);
    }
    // Locals die in reverse order, so "first" was unlinked from the tail before the head went.
    EXPECT_EQ(Base::newest(), nullptr);
}

// The length decides, not the end of the text: "ledger" with 3 finds led, "led" with 2 does not.
TEST_F(RpcTest, LookupMatchesWholeNamesOnly) {
    Base led("led");
    // Present so that the empty lookup has an object it could wrongly match.
    Base unnamed(nullptr);
    struct {
        const char* text;
        unsigned len;
        Base* found;
    } cases[] = {
        {"led", 3, &led},
        {"ledger", 3, &led},  // need not end after len characters
        {"le", 2, nullptr},   // no prefix matches
        {"led", 2, nullptr},
        {"leds", 4, nullptr},
        {"pc", 2, nullptr},
        {"", 0, nullptr},     // unnamed objects are never found
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base::lookup(c.text, c.len), c.found) << c.text << "/" << c.len;
    }
}

}  // namespace
}  // namespace kestrevane::testing
