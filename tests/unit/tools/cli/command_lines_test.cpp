// Every host program a user runs answers --help and --version, and refuses what it cannot use
// with one line and status 2: unknown options, and image paths that are no firmware image.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/unit/tools/cli/Run.h"

namespace kestrevane {
namespace {

using testing::present;
using testing::Ran;
using testing::run_program;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Program {
    const char* name;
    // The arguments that hand it IMAGE, in place of the word "IMAGE".
    std::vector<std::string> with_image;
};

// An empty argument list marks a program that takes no image; the image test skips it.
const Program kPrograms[] = {
    {"kestrevane", {"--emu=IMAGE", "/Base/objects"}},
    {"kestrevane-sim", {}},
    {"kestrevane-emu", {"IMAGE"}},
    {"kestrevane-bench", {"IMAGE", "kestrevane-sim", "kestrevane-emu"}},
};

std::string path_of(const Program& program) { return testing::bin_directory() + "/" + program.name; }

// Works on a copy, so the table keeps its placeholder for the next case. The word is replaced
// inside an argument too: "--emu=IMAGE" with /tmp/a.elf becomes "--emu=/tmp/a.elf", and arguments
// without it pass unchanged.
std::vector<std::string> with_image(const Program& program, const std::string& image) {
    std::vector<std::string> arguments = program.with_image;
    for (std::string& argument : arguments) {
        std::size_t at = argument.find("IMAGE");
        if (at != std::string::npos) argument.replace(at, 5, image);
    }
    return arguments;
}

void expect_one_refusal_line(const Ran& ran, const std::string& program, const std::string& says) {
    EXPECT_EQ(ran.status, 2);
    EXPECT_THAT(ran.err, StartsWith(program + ": "));
    EXPECT_THAT(ran.err, HasSubstr(says));
    // The first line feed must also be the last character. Empty output would satisfy this
    // comparison too, since npos equals 0 - 1 in size_t; the StartsWith check above is what rules
    // it out.
    EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << "one line: " << ran.err;
    EXPECT_EQ(ran.out, "");
}

// Gives each test a fresh directory holding one text file, which serves as both the directory and
// the wrong-content case.
class CommandLines : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // chose.
        char directory[] = "/tmp/kv-linesXXXXXX";
        ASSERT_NE(mkdtemp(directory), nullptr);
        directory_ = directory;
        // The unnamed stream closes at the end of the statement, so the file is complete before a
        // program opens it.
        std::ofstream(directory_ + "/notes.txt") << "# not an image\n/Base/objects\n";
    }
    void TearDown() override {
        // The file goes first, as rmdir removes only empty directories.
        unlink((directory_ + "/notes.txt").c_str());
        rmdir(directory_.c_str());
    }
    std::string directory_;
};

TEST_F(CommandLines, HelpAndVersionAnswerOnStandardOutput) {
    for (const Program& program : kPrograms) {
        // Programs that are not in the tool directory are passed over, so the test also runs where
        // only some were built.
        if (!present(path_of(program))) continue;
        SCOPED_TRACE(program.name);
        for (const char* spelling : {"--help", "-h"}) {
            Ran ran = run_program(path_of(program), {spelling});
            EXPECT_EQ(ran.status, 0) << spelling;
            EXPECT_THAT(ran.out, HasSubstr(std::string("Usage: ") + program.name)) << spelling;
            EXPECT_EQ(ran.err, "") << spelling;
        }
        Ran ran = run_program(path_of(program), {"--version"});
        EXPECT_EQ(ran.status, 0);
        EXPECT_THAT(ran.out, StartsWith(std::string(program.name) + " "));
        EXPECT_EQ(ran.out.find('\n'), ran.out.size() - 1);
    }
}

TEST_F(CommandLines, UnknownOptionsAreRefused) {
    for (const Program& program : kPrograms) {
        if (!present(path_of(program))) continue;
        for (const char* option : {"-x", "-p", "--frobnicate"}) {
            SCOPED_TRACE(std::string(program.name) + " " + option);
            std::vector<std::string> arguments = with_image(program, testing::image_path());
            // The option goes in front of otherwise well-formed arguments, so the refusal has to
            // come from the option. It is also passed as the expected text, so the message must
            // name it.
            arguments.insert(arguments.begin(), option);
            expect_one_refusal_line(run_program(path_of(program), arguments), program.name, option);
        }
    }
}

TEST_F(CommandLines, ImagePathsThatAreNoImageAreRefusedBeforeAnythingStarts) {
    // One path of each kind: a directory, a readable file with the wrong content, and a name that
    // does not exist.
    const struct {
        std::string image;
        const char* says;
    } cases[] = {
        {directory_, "is a directory"},
        {directory_ + "/notes.txt", "not a firmware image"},
        {directory_ + "/missing.elf", "No such file or directory"},
    };
    for (const Program& program : kPrograms) {
        if (program.with_image.empty() || !present(path_of(program))) continue;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(program.name) + " " + c.image);
            Ran ran = run_program(path_of(program), with_image(program, c.image));
            // The message must give the path as it was typed, followed by the reason, so a user
            // sees which argument was refused.
            expect_one_refusal_line(ran, program.name, c.image + ": " + c.says);
        }
    }
}

}  // namespace
}  // namespace kestrevane
