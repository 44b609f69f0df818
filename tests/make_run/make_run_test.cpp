// `make run` in the source folder of a built tree: the REPL on the emulated image, with
// nothing of the build on the screen but the one line that says what is being made.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/unit/tools/cli/Session.h"

namespace kestrevane {
namespace {

using testing::Session;

// Configuring and checking three trees on a loaded two-core machine; only against a hang.
constexpr std::chrono::seconds kBuildChecked{240};

constexpr const char* kBuilding = "Building the firmware image, the emulator and the host tool...\r\n";
constexpr const char* kBanner = "kestrevane on kestrevane-emu: type help for help, Tab completes, Ctrl-D leaves.\r\n";

TEST(MakeRun, OpensTheReplOnTheEmulatedImageQuietly) {
    // As typed at a shell: none of the make that runs this test reaches the make it starts.
    Session session({"/usr/bin/env", "-C", KV_SOURCE, "-u", "MAKEFLAGS", "-u", "MFLAGS", "-u", "MAKELEVEL",
                     "-u", "MAKEFILES", KV_MAKE, "run"},
                    {});
    ASSERT_TRUE(session.shows(kBanner, kBuildChecked)) << session.screen();
    EXPECT_EQ(session.screen().substr(0, session.screen().find(kBanner)), kBuilding)
        << "build chatter before the session: " << session.screen();
    ASSERT_TRUE(session.type_at_prompt("/DigitalOut/new LED1 led\r")) << session.screen();
    ASSERT_TRUE(session.shows("\r\nled\r\n")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt("/led/write 1\r")) << session.screen();
    ASSERT_TRUE(session.type_at_prompt(".level LED1\r")) << session.screen();
    ASSERT_TRUE(session.shows("\r\n1\r\n")) << "the probe of the emulated board: " << session.screen();
    ASSERT_TRUE(session.type_at_prompt("exit\r")) << session.screen();
    EXPECT_EQ(session.end_status(), 0) << session.screen();
}

}  // namespace
}  // namespace kestrevane
