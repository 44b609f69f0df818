// Which serial device the tool picks when none is named.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tools/client/Client.h"

namespace kestrevane::testing {
namespace {

using ::testing::HasSubstr;

// Checks the choice of a port against a temporary directory that stands in for the device
// directory. Each test adds files under device names and passes the path to find_port; plain files
// are enough, as the choice goes by name. TearDown unlinks what add() recorded before it removes
// the directory, since rmdir takes only an empty one.
class DeviceDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the real name over the X's.
        char name[] = "/tmp/kv-devXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        path_ = name;
    }
    void TearDown() override {
        for (const std::string& file : made_) unlink(file.c_str());
        rmdir(path_.c_str());
    }
    void add(const std::string& name) {
        made_.push_back(path_ + "/" + name);
        std::ofstream(made_.back()).put('\n');
    }
    std::string path_;
    std::vector<std::string> made_;
};

TEST_F(DeviceDirectory, ANamedPortWinsOverWhatIsPresent) {
    add("ttyACM0");
    add("ttyACM1");
    EXPECT_EQ(find_port("/dev/ttyUSB3", path_), "/dev/ttyUSB3");
}

TEST_F(DeviceDirectory, TheOnlyBoardIsTaken) {
    add("ttyACM2");
    add("ttyS0");
    EXPECT_EQ(find_port(nullptr, path_), path_ + "/ttyACM2");
    // An empty name counts as none given, just like null.
    EXPECT_EQ(find_port("", path_), path_ + "/ttyACM2");
}

TEST_F(DeviceDirectory, NoBoardOrSeveralAreRefusedByName) {
    add("ttyS0");
    try {
        find_port(nullptr, path_);
        ADD_FAILURE() << "no board: no error";
    } catch (const ClientError& error) {
        EXPECT_THAT(error.what(), HasSubstr("no board found"));
    }
    add("ttyACM1");
    add("ttyACM0");
    try {
        find_port(nullptr, path_);
        ADD_FAILURE() << "several boards: no error";
    } catch (const ClientError& error) {
        // ttyACM1 was made first, yet ttyACM0 has to be listed first: the names come sorted.
        EXPECT_THAT(error.what(), HasSubstr("several boards found (" + path_ + "/ttyACM0 " + path_ + "/ttyACM1)"));
        EXPECT_THAT(error.what(), HasSubstr("--port"));
    }
}

}  // namespace
}  // namespace kestrevane::testing
