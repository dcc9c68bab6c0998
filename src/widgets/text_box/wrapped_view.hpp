#pragma once

// The multi-line box while it is not being edited. Dear ImGui 1.86's editor
// cannot wrap lines, so the box shows its text wrapped at its width, in the
// editor's framed look, drawing only the lines in sight; a click or Tab hands
// it to the editor with the cursor where the click landed. A long text is
// laid out a piece per frame, so no frame takes long, and each line is drawn
// only as far as the box shows it, so no line costs more than what is in
// sight, however long.

#include <imgui.h>

#include <optional>
#include <string>
#include <vector>

#include "widgets/text_box/editor.hpp"
#include "widgets/ui.hpp"

namespace hashgen {

class MissingGlyphs;

class WrappedTextView {
  public:
    // The same label and size the editor is drawn with.
    WrappedTextView(const char* label, ImVec2 size);

    // Draws the wrapped text and returns true, or returns false without
    // drawing when the editor is to be drawn this frame instead: it is being
    // edited, or a click or Tab just handed the box over. A text that changed
    // since the last frame and is not showable UTF-8 is made so first (see
    // utf8_text.hpp). `lines`, when not null, receives each line drawn, as
    // far as it is drawn (window coordinates); `missing`, when not null, the
    // characters drawn that the font lacks.
    bool draw(std::string& text, std::vector<WidgetLine>* lines, MissingGlyphs* missing);

    // Call right after the editor: puts its cursor where the click that
    // handed it over landed.
    void after_editor();

    // A long text is laid out over several frames: true while more are needed.
    bool layout_pending() const { return layout_pending_; }

  private:
    const char* label_;
    ImVec2 size_;
    ImGuiID id_ = 0;
    bool layout_pending_ = false;
};

}  // namespace hashgen
