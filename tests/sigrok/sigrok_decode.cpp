/*
 * Runs sigrok-cli through the shell on a VCD file and turns the lines it prints into values.
 * sigrok() returns the raw text, error output included, decoded_values() takes the hex number that
 * ends a line, and uart_bytes() chains the two into a string. A pipe that cannot be opened gives
 * an empty result, not an error.
 */
#include "tests/sigrok/sigrok_decode.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace kestrevane::testing {

std::string sigrok(const std::string& vcd, const std::string& decoder, const std::string& shown, const char* input) {
    const std::string command =
        "sigrok-cli -I " + std::string(input) + " -i '" + vcd + "' -P " + decoder + " -A " + shown + " 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> chunk;
        for (std::size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) out.append(chunk.data(), got);
        pclose(pipe);
    }
    return out;
}

std::vector<unsigned> decoded_values(const std::string& decoded) {
    std::vector<unsigned> found;
    std::size_t at = 0;
    while (at < decoded.size()) {
        std::size_t end = decoded.find('\n', at);
        if (end == std::string::npos) end = decoded.size();
        const std::string line = decoded.substr(at, end - at);
        at = end + 1;
        const std::size_t colon = line.rfind(": ");
        if (colon == std::string::npos) continue;
        char* rest = nullptr;
        const unsigned long value = std::strtoul(line.c_str() + colon + 2, &rest, 16);
        // The number must fill the rest of the line: "Frame error" starts with the hex digit F but
        // stops at the r, so it is dropped.
        if (rest != line.c_str() + colon + 2 && *rest == '\0') found.push_back(static_cast<unsigned>(value));
    }
    return found;
}

std::string uart_bytes(const std::string& vcd, const std::string& pin, const std::string& options) {
    std::string text;
    for (unsigned value : decoded_values(sigrok(vcd, "uart:rx=" + pin + ":" + options, "uart=rx-data"))) {
        text += static_cast<char>(value);
    }
    return text;
}

}  // namespace kestrevane::testing
