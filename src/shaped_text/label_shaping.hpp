#pragma once

// Labels shaped for display: each line of a label's text split into runs by
// direction, script and face (the built-in fonts first, then the system's),
// shaped, reordered into visual order, and given as glyphs of the faces the
// atlas draws by index. A label is shaped once and kept, by its text, while
// it is shown frame after frame.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shaped_text/atlas_faces.hpp"
#include "widgets/shaped_label.hpp"

namespace hashgen {

class LabelShaping final : public LabelShaper {
  public:
    // Shapes with `faces` (which outlives this). Nothing is read or made
    // before the first label.
    explicit LabelShaping(AtlasFaces& faces);
    ~LabelShaping() override;
    LabelShaping(const LabelShaping&) = delete;
    LabelShaping& operator=(const LabelShaping&) = delete;

    const ShapedLabel& shape(std::string_view text) override;

    // Labels kept at once; past this the kept ones are dropped together.
    static constexpr std::size_t kMaxKept = 64;

  private:
    ShapedLabel shape_now(std::string_view text);

    AtlasFaces& faces_;
    std::unordered_map<std::string, ShapedLabel> kept_;
};

}  // namespace hashgen
