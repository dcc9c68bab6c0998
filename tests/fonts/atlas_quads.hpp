#pragma once

// What the last frame drew from the font atlas, for the glyph tests.

#include <imgui.h>

namespace hashgen::test_support {

// Quads of the last frame textured from the atlas's rectangles from
// `first_rect` on: the glyphs taken in by index after the atlas was built.
inline int quads_from_rectangles(const ImFontAtlas& atlas, int first_rect) {
    int quads = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int list = 0; data != nullptr && list < data->CmdListsCount; ++list) {
        const ImVector<ImDrawVert>& vertices = data->CmdLists[list]->VtxBuffer;
        for (int v = 0; v + 3 < vertices.Size; v += 4) {
            const ImVec2 uv = vertices[v].uv;
            for (int r = first_rect; r < atlas.CustomRects.Size; ++r) {
                const ImFontAtlasCustomRect& rect = atlas.CustomRects[r];
                const float x = uv.x / atlas.TexUvScale.x;
                const float y = uv.y / atlas.TexUvScale.y;
                if (rect.IsPacked() && x >= rect.X && x <= rect.X + rect.Width && y >= rect.Y &&
                    y <= rect.Y + rect.Height) {
                    ++quads;
                    break;
                }
            }
        }
    }
    return quads;
}

}  // namespace hashgen::test_support
