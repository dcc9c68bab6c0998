#pragma once

// Real font files for the shaping tests: DejaVu Sans (the program's own) and
// Noto faces for the scripts it lacks or draws less well (fonts-noto-core).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shaping/shaped_paragraph.hpp"
#include "shaping/shaping_face.hpp"

namespace hashgen::test {

inline constexpr float kPixelHeight = 16.0f;

std::string dejavu_path();
std::string noto_path(std::string_view family);  // e.g. "NotoSansArabic"

std::unique_ptr<ShapingFace> face_from(const std::string& path);
// A chain of these files, in order.
std::unique_ptr<FaceChain> chain_of(const std::vector<std::string>& paths);

// The code points of a line as drawn, left to right: each cluster's text,
// clusters in visual order.
std::u32string visual_text(const ShapedParagraph& paragraph, const ShapedLine& line);

// Empty when every byte of the line belongs to exactly one cluster and every
// cluster boundary's caret maps back to it; otherwise what went wrong.
std::string line_faults(const ShapedLine& line);

}  // namespace hashgen::test
