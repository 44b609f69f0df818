#ifndef KESTREVANE_RPC_WORD_CHAR_H
#define KESTREVANE_RPC_WORD_CHAR_H

namespace kestrevane {

// Bare words and pin words are runs of ASCII letters, digits and underscores.
inline bool is_word_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace kestrevane

#endif
