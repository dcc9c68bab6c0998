/*
 * Compares a text box's new text with what was kept from the last frame and reports the change in
 * characters. Texts up to kWholeLimit bytes are diffed by their common head and tail. Longer ones
 * are judged only by size and ends, and reported as replaced whole. Each call keeps the new text
 * for the next one.
 */
#include "accessibility/text_snapshot.hpp"

#include <algorithm>

#include "accessibility/text_units.hpp"

namespace hashgen::accessibility {

namespace {

bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

// A text over kEventTextLimit bytes goes out empty, while the counts in TextChange still cover it.
std::string limited(std::string_view text) {
    return text.size() <= TextSnapshot::kEventTextLimit ? std::string(text) : std::string();
}

}  // namespace

std::optional<TextChange> TextSnapshot::take(std::string_view text, bool changed) {
    if (!taken_) {
        keep(text, count_characters(text));
        return std::nullopt;
    }
    std::optional<TextChange> change;
    if (size_ <= kWholeLimit && text.size() <= kWholeLimit) {
        if (text == whole_) {
            return std::nullopt;
        }
        // Common head and tail, on character boundaries.
        std::size_t head = 0;
        const std::size_t shorter = std::min(text.size(), whole_.size());
        while (head < shorter && text[head] == whole_[head]) {
            ++head;
        }
        // This moves the split onto a character start: "aé" against "aè" share the accents' lead
        // byte, so head reaches 2, then backs off to 1.
        while (head > 0 && head < shorter && is_continuation(text[head])) {
            --head;
        }
        std::size_t tail = 0;
        // Capping the tail at shorter - head keeps head and tail from overlapping. "aa" becoming
        // "aaa" gives head 2, tail 0, and "a" inserted at character 2.
        while (tail < shorter - head &&
               text[text.size() - 1 - tail] == whole_[whole_.size() - 1 - tail]) {
            ++tail;
        }
        while (tail > 0 && is_continuation(text[text.size() - tail])) {
            --tail;
        }
        const std::string_view old_text(whole_);
        const std::string_view removed = old_text.substr(head, old_text.size() - head - tail);
        const std::string_view inserted = text.substr(head, text.size() - head - tail);
        change = TextChange{character_of_byte(text, head), count_characters(removed),
                            count_characters(inserted), limited(removed), limited(inserted)};
    } else {
        const std::size_t ends = std::min(kEndBytes, text.size());
        const bool same = !changed && text.size() == size_ && head_ == text.substr(0, ends) &&
                          tail_ == text.substr(text.size() - ends);
        if (same) {
            return std::nullopt;
        }
        change = TextChange{0, characters_, count_characters(text), {}, limited(text)};
        // The old text goes with the event only if it was kept whole.
        if (size_ <= kWholeLimit) {
            change->removed_text = limited(whole_);
        }
    }
    // The new count follows from the old one, so a long text is not counted again.
    keep(text, characters_ - change->removed + change->inserted);
    return change;
}

void TextSnapshot::follow(std::string_view text, long characters) {
    keep(text, characters_ + characters);
}

void TextSnapshot::keep(std::string_view text, long characters) {
    taken_ = true;
    size_ = text.size();
    characters_ = characters;
    if (text.size() <= kWholeLimit) {
        whole_.assign(text);
        head_.clear();
        tail_.clear();
    } else {
        whole_.clear();
        const std::size_t ends = std::min(kEndBytes, text.size());
        head_.assign(text.substr(0, ends));
        tail_.assign(text.substr(text.size() - ends));
    }
}

}  // namespace hashgen::accessibility
