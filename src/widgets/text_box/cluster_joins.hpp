#pragma once

// Whether a character continues the grapheme cluster of the characters
// before it (a mark on its letter, a skin tone on its emoji, the second
// flag letter), told from a few bits of what came before: the rules of
// Unicode's extended grapheme clusters, one character at a time, so that
// wrapping (a left-to-right pass that must be cheap) never cuts a cluster.

#include <cstdint>

namespace hashgen {

// What the characters so far leave for the next one.
enum class ClusterTail : std::uint8_t {
    other,
    control,    // nothing joins a control character or line break
    prepend,    // anything but a control joins it
    emoji,      // a pictograph, maybe followed by marks
    emoji_zwj,  // ... then U+200D: the next pictograph joins
    flag_half,  // an odd regional indicator: the next one joins
    hangul_l,   // leading jamo
    hangul_v,   // vowel jamo or an LV syllable
    hangul_t,   // trailing jamo or an LVT syllable
};

namespace cluster_detail {
bool continues_slow(ClusterTail& tail, unsigned int c);
}

// True when `c` continues the cluster `tail` describes; `tail` then
// describes the characters up to and including `c`.
inline bool continues_cluster(ClusterTail& tail, unsigned int c) {
    // Latin, Greek and Cyrillic letters before the marks, and the common
    // ideographs, all start a cluster of their own.
    const bool plain = (c >= 0x20 && c < 0x7F) ||
                       (c >= 0xA0 && c < 0x300 && c != 0xA9 && c != 0xAD && c != 0xAE) ||
                       (c >= 0x3400 && c <= 0x9FFF);
    if (plain && tail != ClusterTail::prepend) {
        tail = ClusterTail::other;
        return false;
    }
    return cluster_detail::continues_slow(tail, c);
}

}  // namespace hashgen
