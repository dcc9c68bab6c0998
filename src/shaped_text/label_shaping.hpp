#pragma once

// Labels shaped for display: each line of a label's text split into runs by
// direction, script and face (the built-in fonts first, then the system's),
// shaped, reordered into visual order, and given as glyphs of the faces the
// atlas draws by index. A label is shaped once and kept, by its text, while
// it is shown frame after frame.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "fonts/font_faces.hpp"
#include "shaping/shaping_face.hpp"
#include "widgets/shaped_label.hpp"

namespace hashgen {

class LabelShaping final : public LabelShaper {
  public:
    // Shapes with `faces` (which outlives this) at the atlas's font size in
    // pixels. Nothing is read or made before the first label.
    LabelShaping(FontFaces& faces, float pixel_height);
    ~LabelShaping() override;
    LabelShaping(const LabelShaping&) = delete;
    LabelShaping& operator=(const LabelShaping&) = delete;

    const ShapedLabel& shape(std::string_view text) override;

    // Labels kept at once; past this the kept ones are dropped together.
    static constexpr std::size_t kMaxKept = 64;

  private:
    FaceChain& chain();
    std::unique_ptr<ShapingFace> face_of(FaceId id);
    ShapedLabel shape_now(std::string_view text);

    FontFaces& faces_;
    float pixel_height_;
    std::unique_ptr<FaceChain> chain_;
    std::unordered_map<const ShapingFace*, FaceId> ids_;
    std::unordered_map<std::string, ShapedLabel> kept_;
};

}  // namespace hashgen
