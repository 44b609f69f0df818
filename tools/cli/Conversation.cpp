#include "tools/cli/Conversation.h"

#include <cstdio>

#include "tools/client/Text.h"

namespace kestrevane::cli {

bool Conversation::say(const std::string& line, const std::string& where) {
    Client::check_line(line);
    // Asked before the line is sent: the listings must describe the board the line meets.
    const std::string stop = notes_.stopping(line);
    if (!stop.empty() && !force_) throw LineHeldBack(stop + "; not sent (--force sends it)");
    if (!stop.empty()) note(stop, where);
    const std::string note = notes_.on(line);
    listings_.sent(line);
    const std::string answer = client_.call(line);
    std::printf("%s\n", terminal_safe(answer).c_str());
    std::fflush(stdout);
    const std::string after = notes_.on_answer(line);
    if (!note.empty()) Conversation::note(note, where);
    if (!after.empty()) Conversation::note(after, where);
    return !stop.empty() || !note.empty() || !after.empty();
}

void Conversation::note(const std::string& text, const std::string& where) {
    std::fprintf(stderr, "kestrevane: %snote: %s\n", where.c_str(), terminal_safe(text).c_str());
}

void Conversation::ask_probe(const std::string& request) {
    // A request that wants more than its word gets its usage here, not the probe's terse error.
    for (const Listings::ProbeRequest& known : listings_.probe_requests()) {
        if (known.word != request) continue;
        std::string forms;
        for (const std::string& usage : known.usages) {
            if (usage == known.word) return ask_probe_as_typed(request);  // it stands alone too
            forms += (forms.empty() ? "." : " or .") + usage;
        }
        throw ClientError("usage: " + forms);
    }
    ask_probe_as_typed(request);
}

void Conversation::ask_probe_as_typed(const std::string& request) {
    const std::string answer = client_.probe(request);
    std::printf("%s\n", terminal_safe(answer).c_str());
    std::fflush(stdout);
}

void Conversation::replace(Client fresh) {
    client_ = std::move(fresh);
    listings_.clear();
}

}  // namespace kestrevane::cli
