#ifndef KESTREVANE_TOOLS_CLI_COMPLETER_H
#define KESTREVANE_TOOLS_CLI_COMPLETER_H

#include <map>
#include <string>
#include <vector>

#include "tools/client/Client.h"

namespace kestrevane::cli {

// Tab completion of a command's first word, from the board's own listings: after "/" the
// objects and classes, after "/NAME/" the object's methods or the class's functions. Listings
// are asked once and kept until a command may have changed them ("new", "delete", "clear").
class Completer {
public:
    explicit Completer(Client& client) : client_(client) {}

    // Whole words that complete `word` (the text from the line's start to the cursor), each
    // with the separator that follows it: "/led/" after a name, "/led/write " after a method.
    std::vector<std::string> complete(const std::string& word);

    // Tells the completer that `line` was sent to the board.
    void sent(const std::string& line);

private:
    const std::vector<std::string>& listing(const std::string& name);

    Client& client_;
    std::map<std::string, std::vector<std::string>> listings_;  // "" is the full listing
};

}  // namespace kestrevane::cli

#endif
