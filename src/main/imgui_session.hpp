#pragma once

#include <memory>

#include "main/fonts.hpp"
#include "main/glyph_loader.hpp"

struct GLFWwindow;
struct ImGuiContext;

namespace hashgen {

class MissingGlyphs;

// The Dear ImGui context with its GLFW and OpenGL 3 backends, bound to one
// window whose context is current. Members start in order and stop in
// reverse, also when a later one fails to start.
class ImGuiSession {
  public:
    // throws StartupError when a backend cannot start
    ImGuiSession(GLFWwindow* window, float scale, BuiltFonts built_fonts);

    const AppFonts& fonts() const { return context_.built_fonts.app_fonts; }

    void begin_frame();
    // Ends the frame's layout: the atlas can take in glyphs now.
    void end_frame();
    // Adds the glyphs the frame lacked to the font atlas and uploads it
    // again. True when the atlas changed: the frame was laid out with empty
    // boxes where these glyphs now are, and is better laid out again.
    bool take_in_glyphs(MissingGlyphs& missing);
    // Draws the ended frame over the clear colour; the caller swaps buffers.
    void draw(GLFWwindow* window);

  private:
    struct Context {
        Context(float scale, BuiltFonts built);
        ~Context();
        Context(const Context&) = delete;
        Context& operator=(const Context&) = delete;
        BuiltFonts built_fonts;  // shared with the context: declared first, outlives it
        ImGuiContext* context;
    };
    struct PlatformBackend {
        explicit PlatformBackend(GLFWwindow* window);
        ~PlatformBackend();
        PlatformBackend(const PlatformBackend&) = delete;
        PlatformBackend& operator=(const PlatformBackend&) = delete;
    };
    struct RendererBackend {
        RendererBackend();
        ~RendererBackend();
        RendererBackend(const RendererBackend&) = delete;
        RendererBackend& operator=(const RendererBackend&) = delete;
    };

    Context context_;
    PlatformBackend platform_;
    RendererBackend renderer_;
    GlyphLoader glyphs_;
};

}  // namespace hashgen
