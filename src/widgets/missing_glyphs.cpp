/*
 * Collects, while text is laid out, each non-ASCII character the ImGui font lacks, once each until
 * forget_reported, with at most kMaxPending waiting; take hands the list over and empties it.
 */
#include "widgets/missing_glyphs.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace hashgen {

namespace {

// The end of the run of ASCII bytes from `at`, eight bytes at a time: the
// font always has those (control characters are drawn by no font).
std::size_t skip_ascii(std::string_view text, std::size_t at) {
    // A set top bit in any byte of the word marks a non-ASCII byte.
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    while (at + 8 <= text.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        if ((word & kHigh) != 0) {
            break;
        }
        at += 8;
    }
    while (at < text.size() && static_cast<std::uint8_t>(text[at]) < 0x80) {
        ++at;
    }
    return at;
}

}  // namespace

void MissingGlyphs::note_char(char32_t c, const ImFont& font) {
    // ASCII, code points ImGui cannot store, and characters the font already holds are skipped.
    if (c < 0x80 || c > IM_UNICODE_CODEPOINT_MAX || pending_.size() >= kMaxPending ||
        font.FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr) {
        return;
    }
    // The set keeps a character from being noted twice, even across takes.
    if (reported_.insert(c).second) {
        pending_.push_back(c);
    }
}

void MissingGlyphs::note(std::string_view text, const ImFont& font) {
    std::size_t at = 0;
    while (pending_.size() < kMaxPending) {
        at = skip_ascii(text, at);
        if (at >= text.size()) {
            return;
        }
        unsigned int c = 0;
        const int length = ImTextCharFromUtf8(&c, text.data() + at, text.data() + text.size());
        // An undecodable byte still advances by at least one, so the loop always moves on.
        at += static_cast<std::size_t>(length > 0 ? length : 1);
        note_char(static_cast<char32_t>(c), font);
    }
}

std::vector<char32_t> MissingGlyphs::take() {
    return std::exchange(pending_, {});
}

void MissingGlyphs::forget_reported() {
    reported_.clear();
    pending_.clear();
}

}  // namespace hashgen
