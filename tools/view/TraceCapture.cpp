/*
 * Drives the probe's trace requests through the board session and keeps the resulting VCD text in
 * memory. Starting turns the page's pin list into one request; stopping gets a file path back,
 * checks it, loads the file, deletes it and stores the text for later downloads. The mutex covers
 * the stored text, not the exchange with the board.
 */
#include "tools/view/TraceCapture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

#include "tools/view/ModulePins.h"

namespace kestrevane::view {
namespace {

// The engine's own trace directories (sim/TraceControl.cpp): ".../kestrevane-trace-XXXXXX/trace-N.vcd".
bool engine_trace_file(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (path.empty() || path[0] != '/' || slash == std::string::npos) return false;
    const std::string directory = path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    // For example, "/tmp/kestrevane-trace-ab12cd/trace-3.vcd" passes, with "trace-3.vcd" as its
    // name.
    return directory.find("/kestrevane-trace-") != std::string::npos && name.rfind("trace-", 0) == 0 &&
           name.size() > 4 && name.compare(name.size() - 4, 4, ".vcd") == 0 && path.find("/../") == std::string::npos;
}

std::string answer_of(BoardSession& session, const std::string& request) {
    std::optional<std::string> answer = session.probe(request);
    if (!answer) throw InputError("the board's probe does not answer");
    // The prefix "error: " is 7 characters long, so the page gets the bare message.
    if (answer->rfind("error: ", 0) == 0) throw InputError(answer->substr(7));
    return *answer;
}

}  // namespace

void TraceCapture::start(const std::string& pins) {
    std::string words;
    std::stringstream list(pins);
    for (std::string word; std::getline(list, word, ',');) {
        std::optional<std::string> pin = watched_pin_name(word);
        if (!pin) throw InputError("no pin \"" + word + "\" on this board");
        // The watched name replaces the page's spelling, and a comma precedes each word but the
        // first.
        words += (words.empty() ? "" : ",") + *pin;
    }
    if (words.empty()) throw InputError("pick the pins to capture");
    answer_of(session_, "trace start " + words);
}

std::string TraceCapture::stop() {
    const std::string path = answer_of(session_, "trace stop");
    if (!engine_trace_file(path)) throw InputError("the board wrote its trace somewhere unexpected: " + path);
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) throw InputError("cannot read the trace " + path);
    // The file was opened at its end, so tellg gives its size before anything is read. Exactly
    // 33554432 bytes still passes.
    if (static_cast<std::size_t>(file.tellg()) > kMaxCaptureBytes) {
        throw InputError("the capture is too long for the page; it stays in " + path);
    }
    file.seekg(0);
    std::string vcd((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Deleted only once its text is in memory; a capture refused above keeps its file.
    unlink(path.c_str());
    // Taken after the slow work, so last() does not wait for the board or the disk.
    std::lock_guard<std::mutex> lock(mutex_);
    last_ = vcd;
    return vcd;
}

std::string TraceCapture::last() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
}

}  // namespace kestrevane::view
