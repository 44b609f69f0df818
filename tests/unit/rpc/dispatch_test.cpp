#include <string>

#include <gtest/gtest.h>

#include "tests/unit/rpc/rpc_fixture.h"

namespace kestrevane::testing {
namespace {

const char* const kClassListing = "Raw Layered Leaf Recorder Probe Base";

struct DispatchCase {
    const char* line;
    const char* answer;
    bool found;
};

class DispatchTable : public RpcTest, public ::testing::WithParamInterface<DispatchCase> {};

// With one object, "led" (a Probe), in the list.
TEST_P(DispatchTable, AnswersAndReturnValue) {
    ASSERT_EQ(run("/Probe/new LED1 led\n"), "led");
    const DispatchCase& c = GetParam();
    EXPECT_EQ(run(c.line), c.answer) << "line: " << c.line;
    EXPECT_EQ(last_return, c.found) << "line: " << c.line;
}

const std::string kFullListing = std::string("led ") + kClassListing;

INSTANTIATE_TEST_SUITE_P(
    Lines, DispatchTable,
    ::testing::Values(
        // Lines without "/" and a name list everything.
        DispatchCase{"\n", kFullListing.c_str(), true},
        DispatchCase{"", kFullListing.c_str(), true},
        DispatchCase{" /led\n", kFullListing.c_str(), true},
        DispatchCase{"//led\n", kFullListing.c_str(), true},
        // An object without a method lists its chain; a class lists its functions.
        DispatchCase{"/led\n", "write read delete", true},
        DispatchCase{"/led/\n", "write read delete", true},
        DispatchCase{"/led", "write read delete", true},
        DispatchCase{"/led read\n", "write read delete", true},
        DispatchCase{"/Probe\n", "new", true},
        DispatchCase{"/Base\n", "clear objects", true},
        DispatchCase{"/Raw\r\n", "args nothing", true},
        // Calls.
        DispatchCase{"/led/read\n", "0", true},
        DispatchCase{"/led/read\r\n", "0", true},
        DispatchCase{"/led/read", "0", true},
        DispatchCase{"/Base/objects\n", "led", true},
        DispatchCase{"/Raw/nothing\n", "", true},
        // Matches nothing.
        DispatchCase{"/nosuch\n", "", false},
        DispatchCase{"/nosuch/read\n", "", false},
        DispatchCase{"/led/nosuch\n", "", false},
        DispatchCase{"/led/write/1\n", "", false},
        DispatchCase{"/led?read\n", "", false},
        DispatchCase{"/Probe/nosuch\n", "", false},
        DispatchCase{"/probe\n", "", false},
        DispatchCase{"/LED\n", "", false},
        DispatchCase{"/Middle\n", "", false},
        DispatchCase{"/Probe/clear\n", "", false},
        DispatchCase{"/Base/new\n", "", false}));

struct ArgumentCase {
    const char* line;
    const char* arguments;
};

class ArgumentText : public RpcTest, public ::testing::WithParamInterface<ArgumentCase> {};

// The argument text starts at the character that ended the method, untouched.
TEST_P(ArgumentText, StartsAtTheDelimiterOfTheMethod) {
    EXPECT_EQ(run(GetParam().line), GetParam().arguments);
    EXPECT_TRUE(last_return);
}

INSTANTIATE_TEST_SUITE_P(Lines, ArgumentText,
                         ::testing::Values(ArgumentCase{"/Raw/args 1 2\r\n", " 1 2\r\n"},
                                           ArgumentCase{"/Raw/args,1\n", ",1\n"},
                                           ArgumentCase{"/Raw/args?1\n", "?1\n"},
                                           ArgumentCase{"/Raw/args\n", "\n"},
                                           ArgumentCase{"/Raw/args", ""},
                                           ArgumentCase{"/Raw/args \"a/b c\"", " \"a/b c\""}));

TEST_F(RpcTest, FullListingPutsObjectsNewestFirstBeforeTheClasses) {
    EXPECT_EQ(run("\n"), kClassListing);
    run("/Probe/new LED1 led\n");
    run("/Recorder/new t\n");
    EXPECT_EQ(run("\n"), std::string("t led ") + kClassListing);
}

// Registering again, one class or all of them, must leave the list as it was: a record put in
// front of the list a second time would close it into a loop that every listing then runs
// round for ever. The walk from the head stops after a bound, so a loop shows as a failure.
TEST_F(RpcTest, RegisteringAClassAgainLeavesTheClassListAsItWas) {
    Base::add_rpc_class<Probe>();
    Base::add_rpc_class<Raw>();
    register_test_classes();

    std::string names;
    int walked = 0;
    for (const rpc_class* record = Raw::get_rpc_class(); record != nullptr && walked < 20;
         record = record->next, ++walked) {
        names += (names.empty() ? "" : " ") + std::string(record->name);
    }
    ASSERT_EQ(names, kClassListing);
    EXPECT_EQ(run("\n"), kClassListing);
}

TEST_F(RpcTest, ObjectNamedLikeAClassHidesIt) {
    ASSERT_EQ(run("/Probe/new p5 Probe\n"), "Probe");
    EXPECT_EQ(run("/Probe\n"), "write read delete");
    EXPECT_EQ(run("/Probe/new p6 other\n"), "");
    EXPECT_FALSE(last_return);
    EXPECT_EQ(run("/Probe/delete\n"), "");
    EXPECT_EQ(run("/Probe\n"), "new");
}

TEST_F(RpcTest, MethodChainsRunThroughEveryTableAndEarlierTablesHideLaterOnes) {
    ASSERT_EQ(run("/Layered/new p5 p6 p7 lay\n"), "lay");
    EXPECT_EQ(run("/lay\n"), "own shared shared middle delete");
    EXPECT_EQ(run("/lay/shared\n"), "1");
    EXPECT_EQ(run("/lay/middle\n"), "20");
    EXPECT_EQ(run("/lay/own\n"), "10");
    EXPECT_EQ(run("/lay/delete\n"), "");
    EXPECT_TRUE(last_return);
    EXPECT_EQ(run("/lay\n"), "");
}

TEST_F(RpcTest, ChainEndingWithoutLinkAnswersOnlyItsOwnMethods) {
    ASSERT_EQ(run("/Leaf/new p5 p6 leaf\n"), "leaf");
    EXPECT_EQ(run("/leaf\n"), "read");
    EXPECT_EQ(run("/leaf/read\n"), "5");
    EXPECT_EQ(run("/leaf/delete\n"), "");
    EXPECT_FALSE(last_return);
    EXPECT_EQ(Leaf::destroyed, 0);
    EXPECT_EQ(run("/Base/objects\n"), "leaf");
    run("/Base/clear\n");
    EXPECT_EQ(Leaf::destroyed, 1);
    EXPECT_EQ(run("/Base/objects\n"), "");
}

TEST_F(RpcTest, NullResultStillDispatchesAndWritesNothing) {
    EXPECT_TRUE(rpc("/Probe/new p5 quiet\n", nullptr));
    ASSERT_NE(object<Probe>("quiet"), nullptr);
    EXPECT_TRUE(rpc("/quiet/write 4\n", nullptr));
    EXPECT_EQ(object<Probe>("quiet")->read(), 4);
    EXPECT_TRUE(rpc("\n", nullptr));
    EXPECT_TRUE(rpc("/quiet\n", nullptr));
    EXPECT_TRUE(rpc("/Probe\n", nullptr));
    EXPECT_FALSE(rpc("/nosuch\n", nullptr));
}

// Name and method hold 31 characters; a longer one is not cut down to something else.
TEST_F(RpcTest, OverlongNamesAndMethodsMatchNothing) {
    const std::string name31(31, 'n');
    ASSERT_EQ(run("/Probe/new p5 " + name31 + "\n"), name31);
    EXPECT_EQ(run("/" + name31 + "/read\n"), "0");
    EXPECT_EQ(run("/" + name31 + "\n"), "write read delete");
    for (const std::string& line : {"/" + name31 + "x/read\n", "/" + name31 + "x\n",
                                    "/" + name31 + "/read" + std::string(28, 'x') + "\n",
                                    "/Raw/args" + std::string(28, 'x') + " 1\n"}) {
        EXPECT_EQ(run(line), "") << line;
        EXPECT_FALSE(last_return) << line;
    }
}

// A listing ends at the last whole name that fits the 256-byte answer.
TEST_F(RpcTest, ListingsThatWouldOverflowStopAtTheLastWholeName) {
    std::string expected;
    for (char letter = 'a'; letter <= 'j'; ++letter) {
        const std::string name(31, letter);
        ASSERT_EQ(run("/Recorder/new " + name + "\n"), name);
        expected = expected.empty() ? name : name + " " + expected;
    }
    // Ten names of 31 and nine separators make 319 characters; eight names (255) fit.
    const std::string eight = expected.substr(0, 8 * 32 - 1);
    EXPECT_EQ(run("/Base/objects\n"), eight);
    EXPECT_EQ(run("\n"), eight);
}

// The first name that does not fit ends a listing: a shorter one behind it that would fit is
// left out as well, so the cut stays where it always was.
TEST_F(RpcTest, AListingEndsAtTheFirstNameThatDoesNotFit) {
    run("/Recorder/new short\n");                      // would fit behind the 240 characters
    run("/Recorder/new " + std::string(20, 'n') + "\n");  // does not
    std::string expected = std::string(16, 'p');
    run("/Recorder/new " + expected + "\n");
    for (char letter = 'a'; letter < 'a' + 7; ++letter) {
        const std::string name(31, letter);
        run("/Recorder/new " + name + "\n");
        expected = name + " " + expected;
    }
    ASSERT_EQ(expected.size(), 240u);
    EXPECT_EQ(run("/Base/objects\n"), expected);
    EXPECT_EQ(run("\n"), expected);
}

}  // namespace
}  // namespace kestrevane::testing
