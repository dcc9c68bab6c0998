/*
 * Finds a paragraph's base direction by scanning for its first strong character outside isolates.
 * The answer is cached per paragraph start until the model's version changes.
 */
#include "widgets/text_box/paragraph_direction.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <unicode/uchar.h>

#include <algorithm>

#include "widgets/text_box/text_model.hpp"

namespace hashgen {

bool starts_right_to_left(std::string_view paragraph) {
    const char* at = paragraph.data();
    const char* const end = paragraph.data() + std::min(paragraph.size(), kMaxDirectionScan);
    int isolates = 0;  // open isolates: what is inside them does not count
    while (at < end) {
        const auto byte = static_cast<unsigned char>(*at);
        // No ASCII byte opens or closes an isolate, so ASCII is handled without decoding, and only
        // its letters decide.
        if (byte < 0x80) {
            // ASCII: the letters are strong left to right, the rest neutral.
            if (isolates == 0 && ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z')) {
                return false;
            }
            ++at;
            continue;
        }
        unsigned int c = 0;
        const int length = ImTextCharFromUtf8(&c, at, end);
        // A failed decode still steps one byte, so the scan always moves forward.
        at += length > 0 ? length : 1;
        switch (u_charDirection(static_cast<UChar32>(c))) {
            case U_LEFT_TO_RIGHT:
                if (isolates == 0) {
                    return false;
                }
                break;
            case U_RIGHT_TO_LEFT:
            case U_RIGHT_TO_LEFT_ARABIC:
                if (isolates == 0) {
                    return true;
                }
                break;
            case U_LEFT_TO_RIGHT_ISOLATE:
            case U_RIGHT_TO_LEFT_ISOLATE:
            case U_FIRST_STRONG_ISOLATE:
                ++isolates;
                break;
            case U_POP_DIRECTIONAL_ISOLATE:
                // An unpaired one closes nothing.
                isolates = std::max(0, isolates - 1);
                break;
            default:
                break;
        }
    }
    return false;
}

bool ParagraphDirections::right_to_left(const TextModel& model, std::size_t at) {
    if (version_ != model.version()) {
        version_ = model.version();
        known_.clear();
    }
    const std::string_view text = model.text();
    const LineIndex& lines = model.lines();
    const std::size_t paragraph = lines.line_of(at);
    // min keeps the start within the text for the substr below.
    const std::size_t start = std::min(lines.start(paragraph), text.size());
    for (const auto& [known_start, right_to_left] : known_) {
        if (known_start == start) {
            return right_to_left;
        }
    }
    // The end stops before the next paragraph's line feed. Example: "abc\nשלום" with at = 5 gives
    // paragraph 1, start 4, end the text's size, and the Hebrew letter makes it right to left.
    const std::size_t end =
        paragraph + 1 < lines.count() ? lines.start(paragraph + 1) - 1 : text.size();
    const bool right_to_left = starts_right_to_left(text.substr(start, end - start));
    // When full, the cache is emptied whole rather than losing one entry, so it never holds more
    // than kKept pairs.
    if (known_.size() >= kKept) {
        known_.clear();
    }
    known_.emplace_back(start, right_to_left);
    return right_to_left;
}

}  // namespace hashgen
