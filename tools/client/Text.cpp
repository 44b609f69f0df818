#include "tools/client/Text.h"

namespace kestrevane {
namespace {

// Length of the UTF-8 sequence `lead` starts (2 to 4), or 0 for a byte that starts none.
// Overlong forms and surrogates are rejected by the ranges of the second byte.
std::size_t sequence_length(unsigned char lead, unsigned char* low, unsigned char* high) {
    *low = 0x80;
    *high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (lead == 0xE0) *low = 0xA0;
        if (lead == 0xED) *high = 0x9F;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0) *low = 0x90;
        if (lead == 0xF4) *high = 0x8F;
        return 4;
    }
    return 0;
}

}  // namespace

bool is_text(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if ((byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\r') {
            ++i;
            continue;
        }
        unsigned char low, high;
        std::size_t length = sequence_length(byte, &low, &high);
        if (length == 0 || i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

std::vector<std::string> split_listing(std::string_view listing) {
    std::vector<std::string> names;
    while (!listing.empty()) {
        std::size_t blank = listing.find(' ');
        names.emplace_back(listing.substr(0, blank));
        if (blank == std::string_view::npos) break;
        listing.remove_prefix(blank + 1);
    }
    return names;
}

}  // namespace kestrevane
