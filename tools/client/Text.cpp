/*
 * Checks and rewrites bytes from a board on the basis of one strict UTF-8 decoder. The decoder
 * gives the length of a well-formed sequence or 0, and both the text check and the terminal
 * escaping step through their input by that length. Splitting a listing into names stands apart
 * from this.
 */
#include "tools/client/Text.h"

namespace kestrevane {
namespace {

// Length of the UTF-8 sequence `lead` starts (2 to 4), or 0 for a byte that starts none.
// Overlong forms and surrogates are rejected by the ranges of the second byte.
std::size_t sequence_length(unsigned char lead, unsigned char* low, unsigned char* high) {
    *low = 0x80;
    *high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // 0xE0 0x80 to 0x9F would be overlong, and 0xED 0xA0 starts the surrogates at U+D800.
        if (lead == 0xE0) *low = 0xA0;
        if (lead == 0xED) *high = 0x9F;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // The four-byte range runs from U+10000 (0xF0 0x90 0x80 0x80) to U+10FFFF (0xF4 0x8F 0xBF
        // 0xBF).
        if (lead == 0xF0) *low = 0x90;
        if (lead == 0xF4) *high = 0x8F;
        return 4;
    }
    return 0;
}

// Length of the well-formed UTF-8 sequence at `bytes[at]`, or 0.
std::size_t utf8_length(std::string_view bytes, std::size_t at) {
    unsigned char low, high;
    const std::size_t length = sequence_length(static_cast<unsigned char>(bytes[at]), &low, &high);
    // A sequence cut off by the end of the input counts as malformed.
    if (length == 0 || at + length > bytes.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

void append_escape(std::string& text, unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    if (byte == '\r') text += "\\r";
    else if (byte == '\n') text += "\\n";
    else if (byte == '\t') text += "\\t";
    else text += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
}

}  // namespace

std::string terminal_safe(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            text += static_cast<char>(byte);
            ++i;
            continue;
        }
        const std::size_t length = byte < 0x80 ? 0 : utf8_length(bytes, i);
        // U+0080 to U+009F, the C1 controls, are 0xC2 0x80 to 0xC2 0x9F in UTF-8.
        const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) <= 0x9F;
        if (length == 0 || c1) {
            // A C1 control is escaped whole, 0xC2 0x85 as \xc2\x85. A malformed sequence loses
            // only its first byte, so that what follows is judged afresh: 0xE2 'A' becomes \xe2A.
            const std::size_t escaped = c1 ? 2 : 1;
            for (std::size_t k = 0; k < escaped; ++k) append_escape(text, static_cast<unsigned char>(bytes[i + k]));
            i += escaped;
            continue;
        }
        text.append(bytes.substr(i, length));
        i += length;
    }
    return text;
}

bool is_text(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if ((byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\r') {
            ++i;
            continue;
        }
        // Other control characters, line feed and DEL included, get length 0 here and fail. C1
        // controls in UTF-8 pass, unlike in terminal_safe.
        std::size_t length = utf8_length(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::vector<std::string> split_listing(std::string_view listing) {
    std::vector<std::string> names;
    while (!listing.empty()) {
        // Two blanks in a row yield an empty name between them; a single blank at the end adds
        // none, because the loop stops on the empty rest.
        std::size_t blank = listing.find(' ');
        names.emplace_back(listing.substr(0, blank));
        if (blank == std::string_view::npos) break;
        listing.remove_prefix(blank + 1);
    }
    return names;
}

}  // namespace kestrevane
