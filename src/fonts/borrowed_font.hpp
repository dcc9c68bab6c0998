#pragma once

#include <imgui.h>

#include <span>

namespace hashgen {

// Adds a font whose bytes the atlas only borrows: they live in the program
// image or in a font file read into memory. Dear ImGui 1.86 copies font data it is told it
// does not own, so the data goes in marked as owned (nothing is copied) and
// the atlas's own entry is then marked as not owned, so that nothing the
// atlas does later (clearing its input data, its destructor) frees it.
inline ImFont* add_borrowed_font(ImFontAtlas& atlas, std::span<const unsigned char> bytes,
                                 ImFontConfig config) {
    config.FontData = const_cast<unsigned char*>(bytes.data());
    config.FontDataSize = static_cast<int>(bytes.size());
    config.FontDataOwnedByAtlas = true;
    ImFont* font = atlas.AddFont(&config);
    atlas.ConfigData.back().FontDataOwnedByAtlas = false;
    return font;
}

}  // namespace hashgen
