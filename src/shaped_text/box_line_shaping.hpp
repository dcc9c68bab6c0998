#pragma once

// The lines of text boxes shaped for display: each visual line shaped as a
// piece of a paragraph whose direction the box gives, reordered, and given as
// glyphs of the atlas's faces with its clusters. A box draws the same lines
// frame after frame: lines are kept by their text and direction, the least
// recently shaped dropped first. Carets and clicks go through the line's
// kept LineCarets.

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shaped_text/atlas_faces.hpp"
#include "shaping/line_caret.hpp"
#include "widgets/text_box/line_shaper.hpp"

namespace hashgen {

class BoxLineShaping final : public LineShaper {
  public:
    // Shapes with `faces` (which outlives this). Nothing is read or made
    // before the first line that is not empty.
    explicit BoxLineShaping(AtlasFaces& faces);
    ~BoxLineShaping() override;
    BoxLineShaping(const BoxLineShaping&) = delete;
    BoxLineShaping& operator=(const BoxLineShaping&) = delete;

    // A result stays valid until the next call of shape() at least, and
    // while its line is kept.
    const ShapedBoxLine& shape(std::string_view line, bool right_to_left) override;
    // For a line not (or no longer) kept: the line's start.
    ShapedCaret caret(const ShapedBoxLine& line, std::size_t offset) const override;
    std::size_t offset_at(const ShapedBoxLine& line, float x) const override;

    std::size_t kept_lines() const { return kept_.size(); }

    // The most bytes of one line shaped (at a character's start). The rest
    // of a longer line is one cluster of no width at the line's end, drawn
    // as nothing: a screen of lines stays within a frame whatever it holds.
    static constexpr std::size_t kMaxShapedBytes = 4 * 1024;
    // Lines kept at once, the bytes of their texts, and the bytes shaped in
    // them; past any of these the least recently shaped lines are dropped.
    static constexpr std::size_t kMaxKept = 1024;
    static constexpr std::size_t kMaxKeptTextBytes = 4 * 1024 * 1024;
    static constexpr std::size_t kMaxKeptShapedBytes = 256 * 1024;

  private:
    struct Kept;
    struct Key {
        std::string_view text;
        bool right_to_left = false;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    const Kept* kept_for(const ShapedBoxLine& line) const;
    void drop_least_recent();

    AtlasFaces& faces_;
    std::list<Kept> kept_;  // most recently shaped first
    std::unordered_map<Key, std::list<Kept>::iterator, KeyHash> by_text_;
    std::unordered_map<const ShapedBoxLine*, const Kept*> by_line_;
    std::size_t text_bytes_ = 0;
    std::size_t shaped_bytes_ = 0;
};

}  // namespace hashgen
