#pragma once

// A font face as HarfBuzz shapes with it, made from the same font bytes the
// atlas reads, and the faces a paragraph may be drawn in.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <vector>

struct hb_blob_t;
struct hb_font_t;

namespace hashgen {

class ShapingFace {
  public:
    // nullptr when HarfBuzz finds no glyphs in the bytes (not a font, or a
    // collection without face `index`). The bytes must outlive the face.
    // `pixel_height` is the atlas's size: ascent minus descent, in pixels.
    static std::unique_ptr<ShapingFace> from_bytes(std::span<const unsigned char> bytes,
                                                   unsigned int index, float pixel_height);
    // The same from a font file, mapped by HarfBuzz for the face's life.
    static std::unique_ptr<ShapingFace> from_file(const std::filesystem::path& file,
                                                  unsigned int index, float pixel_height);
    ~ShapingFace();
    ShapingFace(const ShapingFace&) = delete;
    ShapingFace& operator=(const ShapingFace&) = delete;

    // Whether the face has a glyph of its own for `c`.
    bool has(char32_t c) const;
    // Whether its glyphs are colour bitmaps (an emoji font).
    bool colour() const { return colour_; }

    hb_font_t* font() const { return font_; }
    // Pixels per unit of the positions HarfBuzz returns.
    float pixels_per_unit() const { return pixels_per_unit_; }

  private:
    static std::unique_ptr<ShapingFace> from_blob(hb_blob_t* blob, unsigned int index,
                                                  float pixel_height);
    ShapingFace(hb_font_t* font, float pixels_per_unit, bool colour)
        : font_(font), pixels_per_unit_(pixels_per_unit), colour_(colour) {}

    hb_font_t* font_;  // owned
    float pixels_per_unit_;
    bool colour_;
};

// Which face draws a character.
class FaceSource {
  public:
    virtual ~FaceSource() = default;
    // The first face, in the source's order of preference, that has `c`
    // (a colour face first for a character shown as an emoji); when none
    // has it, the first face (which draws its missing glyph).
    virtual const ShapingFace& face_for(char32_t c) = 0;
};

// Faces asked in order, then a finder of more (the system's fonts): what it
// finds is kept and asked in turn before it is called again.
class FaceChain final : public FaceSource {
  public:
    using Finder = std::function<std::unique_ptr<ShapingFace>(char32_t)>;

    // `first` draws what no face has; it must not be null.
    explicit FaceChain(std::unique_ptr<ShapingFace> first, Finder find_more = {});
    void add(std::unique_ptr<ShapingFace> face);

    const ShapingFace& face_for(char32_t c) override;

  private:
    std::vector<std::unique_ptr<ShapingFace>> faces_;
    Finder find_more_;
};

}  // namespace hashgen
