// Completion from the board's listings, and when they are asked again.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/unit/tools/FakeBoard.h"
#include "tools/cli/Completer.h"

namespace kestrevane::cli {
namespace {

using testing::FakeBoard;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Completion : public ::testing::Test {
protected:
    std::shared_ptr<FakeBoard::Log> log_ = std::make_shared<FakeBoard::Log>();
    std::string listing_ = "led Serial DigitalInOut DigitalOut DigitalIn Base";
    Client client_{std::make_unique<FakeBoard>(
                       [this](const std::string& line) -> std::vector<std::string> {
                           if (line.empty()) return {listing_ + "\n"};
                           if (line == "/led") return {"write read delete\n"};
                           if (line == "/DigitalOut") return {"new\n"};
                           if (line == "/Base") return {"clear objects\n"};
                           return {"\n"};
                       },
                       log_),
                   {}};
    Completer completer_{client_};

    int listings_asked() const {
        int asked = 0;
        for (std::size_t i = 1; i < log_->lines.size(); ++i) asked += log_->lines[i] == "" ? 1 : 0;
        return asked;
    }
};

TEST_F(Completion, WordsFromTheListings) {
    struct Case {
        const char* word;
        std::vector<std::string> words;
    } cases[] = {
        {"/", {"/led/", "/Serial/", "/DigitalInOut/", "/DigitalOut/", "/DigitalIn/", "/Base/"}},
        {"/Digital", {"/DigitalInOut/", "/DigitalOut/", "/DigitalIn/"}},
        {"/DigitalOu", {"/DigitalOut/"}},
        {"/l", {"/led/"}},
        {"/led/", {"/led/write ", "/led/read ", "/led/delete "}},
        {"/led/r", {"/led/read "}},
        {"/DigitalOut/", {"/DigitalOut/new "}},
        {"/Base/c", {"/Base/clear "}},
        {"/nosuch/", {}},
        {"/x", {}},
        {"led", {}},
        {"", {}},
        {"//", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(completer_.complete(c.word), c.words) << c.word;
}

TEST_F(Completion, ListingsAreAskedOnceUntilACommandMayChangeThem) {
    completer_.complete("/l");
    completer_.complete("/D");
    completer_.sent("/led/write 1");
    completer_.complete("/l");
    EXPECT_EQ(listings_asked(), 1);

    for (const char* changing : {"/Timer/new t", "/t/delete", "/Base/clear"}) {
        int before = listings_asked();
        completer_.sent(changing);
        completer_.complete("/");
        EXPECT_EQ(listings_asked(), before + 1) << changing;
    }
}

TEST_F(Completion, NewNamesShowAfterTheRefresh) {
    completer_.complete("/");
    listing_ = "t led Serial DigitalInOut DigitalOut DigitalIn Base";
    completer_.sent("/Timer/new t");
    EXPECT_THAT(completer_.complete("/t"), ElementsAre("/t/"));
}

}  // namespace
}  // namespace kestrevane::cli
