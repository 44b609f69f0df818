// The stack's guard on the real image: a build whose stack is too small for /Serial/new (1.5 KiB
// above the guard; the command reaches 1760 bytes) must end that command in the fatal stop, as
// the chip's MPU would, instead of writing on below the stack.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/tools/emu/emulated_image.h"
#include "tools/client/ImageClasses.h"
#include "tools/image/firmware_file.h"

namespace kestrevane::testing {
namespace {

const std::string kListing = image_class_listing() + "\n";

TEST(StackGuardTest, ACallDeeperThanTheStackEndsInTheFatalStop) {
    const std::string path = KV_SMALL_STACK_IMAGE;
    if (path.empty()) GTEST_SKIP() << "this tree builds no firmware image";
    std::vector<uint8_t> image;
    ASSERT_EQ(image::read_image(path, image), "") << path;
    EmulatedImage board(image);
    ASSERT_EQ(board.loaded(), "");
    ASSERT_TRUE(board.type("\n"));
    EXPECT_EQ(board.output_until(kListing), kListing) << "start-up and a listing fit in the stack";
    ASSERT_TRUE(board.type("/Serial/new p13 p14 s\n"));
    ASSERT_TRUE(board.halted());
    EXPECT_EQ(board.board().probe("state"), "halted 1") << "the fatal stop's status";
    EXPECT_EQ(board.output_until("never"), kListing) << "no answer, no message: the stack is spent";
    const std::string stack = board.board().probe("stack");
    EXPECT_LE(std::stoul(stack), 2048u - 512u) << stack << ": the guard itself must hold its paint";
}

}  // namespace
}  // namespace kestrevane::testing
