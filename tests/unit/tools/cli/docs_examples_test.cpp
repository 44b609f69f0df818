// Every example session of docs/protocol.md, run against a fresh virtual board.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/unit/tools/cli/Run.h"
#include "tools/client/Client.h"

namespace kestrevane {
namespace {

// Runs the examples written in two documents and compares the real answers with the printed ones,
// so the documents cannot drift from the board. For protocol.md the sessions are parsed first and
// then played, one new board for a session. For probe.md parsing and playing happen in the same
// loop, and the board lives from the opening fence to the closing one. Within a block the lines
// share a board, so their order matters. An answer starting with the constant here marks a line
// that must stop the board.
constexpr const char* kFatalStop = "(fatal stop) ";

struct Exchange {
    std::string line;
    std::string answer;
};

struct Session {
    int first_line;  // in the document
    std::vector<Exchange> exchanges;
};

// The blocks fenced as "session": "> LINE" (">" alone: the empty line) and one answer line each.
std::vector<Session> sessions_of(const std::string& path) {
    // A document that cannot be opened yields no lines and so no sessions; the test's check on
    // their number catches that.
    std::ifstream document(path);
    std::vector<Session> sessions;
    bool inside = false;
    std::string text;
    for (int number = 1; std::getline(document, text); ++number) {
        if (!inside) {
            if (text == "```session") {
                inside = true;
                // The fence itself is line "number", so the session's text starts one below it.
                sessions.push_back({number + 1, {}});
            }
        } else if (text == "```") {
            inside = false;
        } else if (text == ">" || text.rfind("> ", 0) == 0) {
            // The first two characters are the mark: "> /Base" gives "/Base", while ">" gives the
            // empty line. The answer stays empty until the next line is read.
            sessions.back().exchanges.push_back({text.size() > 2 ? text.substr(2) : "", ""});
        } else if (!sessions.back().exchanges.empty()) {
            // Text ahead of a block's first ">" has no exchange to belong to and is passed over.
            sessions.back().exchanges.back().answer = text;
        }
    }
    return sessions;
}

TEST(ProtocolDocument, ExamplesAreWhatTheBoardAnswers) {
    if (!testing::present(testing::sim_path())) GTEST_SKIP() << "kestrevane-sim not built";
    std::vector<Session> sessions = sessions_of(std::string(KV_DOCS) + "/protocol.md");
    ASSERT_GE(sessions.size(), 5u) << "the examples were not found";
    for (const Session& session : sessions) {
        Client board = Client::start_board(testing::sim_path(), {}, testing::patient());
        for (const Exchange& exchange : session.exchanges) {
            SCOPED_TRACE("protocol.md, session from line " + std::to_string(session.first_line) + ": > " + exchange.line);
            // rfind with position 0 tests for a prefix without searching the rest of the text.
            if (exchange.answer.rfind(kFatalStop, 0) == 0) {
                try {
                    board.call(exchange.line);
                    // Reached only if call() returned, which means that the documented stop did
                    // not happen.
                    ADD_FAILURE() << "the board did not stop";
                } catch (const BoardStopped& stopped) {
                    EXPECT_EQ(stopped.sent(), exchange.answer.substr(std::string(kFatalStop).size()));
                }
                // The board has ended, so nothing later in this session could be answered.
                break;
            }
            EXPECT_EQ(board.call(exchange.line), exchange.answer);
        }
    }
}

// The blocks fenced as "probe" in docs/probe.md: "console> LINE" and "probe> REQUEST", each
// followed by its one answer line.
TEST(ProbeDocument, ExamplesAreWhatTheBoardAndItsProbeAnswer) {
    if (!testing::present(testing::sim_path())) GTEST_SKIP() << "kestrevane-sim not built";
    std::ifstream document(std::string(KV_DOCS) + "/probe.md");
    const std::string console = "console> ", probe = "probe> ";
    int blocks = 0;
    std::unique_ptr<Client> board;
    std::string text, asked;
    bool answer_next = false, by_probe = false;
    for (int number = 1; std::getline(document, text); ++number) {
        if (text == "```probe") {
            // A new board replaces the last one, so blocks do not see each other's objects. It
            // runs on the virtual clock.
            board = std::make_unique<Client>(Client::start_board(testing::sim_path(), {"--clock", "virtual"}, testing::patient()));
            ++blocks;
        } else if (text == "```") {
            // Ends the board and leaves the pointer null, which is how the later branches know to
            // pass over prose between blocks.
            board.reset();
        } else if (board && answer_next) {
            SCOPED_TRACE("probe.md:" + std::to_string(number) + ": answer to " + asked);
            EXPECT_EQ(by_probe ? board->probe(asked) : board->call(asked), text);
            answer_next = false;
        } else if (board && (text.rfind(console, 0) == 0 || text.rfind(probe, 0) == 0)) {
            // Remembers which channel was asked, since the answer is fetched one line later, when
            // its expected text is at hand.
            by_probe = text.rfind(probe, 0) == 0;
            asked = text.substr(by_probe ? probe.size() : console.size());
            answer_next = true;
        }
    }
    // Without a lower bound, a missing document or a renamed fence would let the test pass with
    // nothing compared.
    EXPECT_GE(blocks, 5) << "the examples were not found";
}

}  // namespace
}  // namespace kestrevane
