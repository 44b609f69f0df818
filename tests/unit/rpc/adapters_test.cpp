/*
 * Checks the adapters that decode a command's argument text, call a constructor or member with the
 * values, and write the result as text. Most cases send whole lines through the interpreter to a
 * Recorder, which stores what it received for the test to compare. The others call
 * rpc_method_caller directly, to choose the result buffer or the object's dynamic type themselves;
 * the argument text they pass starts with the separator, as it does after a method name.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/unit/rpc/rpc_fixture.h"

namespace kestrevane::testing {
namespace {

class Adapters : public RpcTest {
protected:
    void SetUp() override {
        RpcTest::SetUp();
        // If creation fails, the fatal assertion in SetUp keeps the test body from running with a
        // null r.
        ASSERT_EQ(run("/Recorder/new r\n"), "r");
        r = object<Recorder>("r");
    }
    // Borrowed: the object was created by the command and is looked up by name, so it is not
    // deleted here.
    Recorder* r = nullptr;
};

TEST_F(Adapters, ResultsAreWrittenInTheirTypesForm) {
    r->touches = 3;
    r->stored_float = 0.1f;
    r->stored_level = 65535;
    const struct {
        const char* line;
        const char* answer;
    } cases[] = {
        {"/r/count\n", "3"},
        {"/r/count 9 9\n", "3"},  // surplus argument text is ignored
        {"/r/ratio\n", "0.10000000149011612"},
        {"/r/level\n", "65535"},
        {"/r/scaled 21\n", "42"},
        {"/r/text hello\n", "5"},
        {"/r/touch\n", ""},
        {"/r/set_int 1\n", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.line), c.answer) << c.line;
        EXPECT_TRUE(last_return) << c.line;
    }
    // The preset 3 plus the single touch command in the table.
    EXPECT_EQ(r->touches, 4);
}

TEST_F(Adapters, ArgumentsAreSeparatedByBlanksOrOneCommaOrQuestionMark) {
    const struct {
        const char* line;
        int first;
        int second;
    } cases[] = {
        {"/r/pair 8 3\n", 8, 3},     {"/r/pair 8,3\n", 8, 3},   {"/r/pair 8 , 3\n", 8, 3},
        {"/r/pair,8,3\n", 8, 3},     {"/r/pair?8 3\n", 8, 3},   {"/r/pair  8   3\n", 8, 3},
        {"/r/pair 16\n", 16, 0},     {"/r/pair\n", 0, 0},       {"/r/pair 'A' 0x10\n", 65, 16},
        // An unreadable first argument leaves the cursor, so the second reads the same text.
        {"/r/pair abc 5\n", 0, 0},   {"/r/pair 8,,3\n", 8, 0},  {"/r/pair \t8 3\n", 8, 3},
    };
    for (const auto& c : cases) {
        // No row expects -100, so a member that was not called, or an argument that was not
        // stored, shows up. Missing arguments arrive as 0.
        r->first = r->second = -100;
        EXPECT_EQ(run(c.line), "") << c.line;
        EXPECT_EQ(r->first, c.first) << c.line;
        EXPECT_EQ(r->second, c.second) << c.line;
    }
}

TEST_F(Adapters, EachArgumentTypeUsesItsCodec) {
    run("/r/set_float 0.25\n");
    EXPECT_EQ(r->stored_float, 0.25f);
    // Character literals are read for integers, where 'A' gives 65, but not for floats, which get
    // 0.
    run("/r/set_float 'A'\n");
    EXPECT_EQ(r->stored_float, 0.0f);
    // The level is an unsigned 16-bit value, so numbers wrap modulo 65536: -1 becomes 65535 and
    // 65536 becomes 0.
    run("/r/set_level -1\n");
    EXPECT_EQ(r->stored_level, 65535);
    run("/r/set_level 65536\n");
    EXPECT_EQ(r->stored_level, 0);
    run("/r/set_int 0x1F\n");
    EXPECT_EQ(r->first, 31);
}

// String arguments live for the call only; repeating the command must not pile up arrays.
TEST_F(Adapters, StringArgumentsReachTheMemberAndAreReleasedAfterIt) {
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(run("/r/text \"a b\"\n"), "3");
    }
    EXPECT_EQ(r->last_text, "a b");
    EXPECT_FALSE(r->text_was_null);
    // A missing or unreadable string reaches the member as null, not as an empty string, so
    // members taking text must accept null.
    EXPECT_EQ(run("/r/text\n"), "0");
    EXPECT_TRUE(r->text_was_null);
    EXPECT_EQ(run("/r/text .dot\n"), "0");
    EXPECT_TRUE(r->text_was_null);
}

TEST_F(Adapters, VirtualMembersRunOnTheDynamicType) {
    TripleRecorder triple(nullptr);
    char result[kResultBufferSize];
    // The template argument names Recorder::scaled, but a call through a member pointer still
    // dispatches virtually: 4 gives 12 here, where a plain Recorder would double it to 8.
    rpc_method_caller<int, Recorder, int, &Recorder::scaled>(&triple, " 4", result);
    EXPECT_STREQ(result, "12");
}

TEST_F(Adapters, NullResultBufferStillCallsTheMember) {
    rpc_method_caller<Recorder, &Recorder::touch>(r, "", nullptr);
    // The int result has nowhere to go and is dropped, but the argument is still decoded and the
    // member runs.
    rpc_method_caller<int, Recorder, const char*, &Recorder::text>(r, " word", nullptr);
    rpc_method_caller<Recorder, int, int, &Recorder::pair>(r, " 1 2", nullptr);
    EXPECT_EQ(r->touches, 1);
    EXPECT_EQ(r->last_text, "word");
    EXPECT_EQ(r->second, 2);
}

TEST_F(Adapters, MemberWithoutResultLeavesTheEmptyString) {
    // Filled beforehand to show that the adapter itself clears the buffer.
    char result[kResultBufferSize] = "stale";
    rpc_method_caller<Recorder, int, &Recorder::set_int>(r, " 5", result);
    EXPECT_STREQ(result, "");
    EXPECT_EQ(r->first, 5);
}

TEST_F(Adapters, ConstructorAdaptersDecodePinsAndNameForEveryArgumentCount) {
    EXPECT_EQ(run("/Probe/new p21 one\n"), "one");
    EXPECT_EQ(object<Probe>("one")->pin(), P2_5);
    EXPECT_EQ(run("/Leaf/new p5, p6, two\n"), "two");
    EXPECT_EQ(run("/Layered/new p5 p6 p7 three\n"), "three");
    // A word that names no pin gives NC and is consumed; the name is then missing.
    const std::string generated = run("/Probe/new nowhere\n");
    // The rest of a generated name varies, so only its prefix is compared.
    EXPECT_EQ(generated.substr(0, 3), "obj");
    EXPECT_EQ(object<Probe>(generated.c_str())->pin(), NC);
    // The newest object is listed first, which puts r from SetUp at the end.
    EXPECT_EQ(run("/Base/objects\n"), generated + " three two one r");
}

}  // namespace
}  // namespace kestrevane::testing
