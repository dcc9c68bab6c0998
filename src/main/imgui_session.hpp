#pragma once

#include <memory>

#include "fonts/app_fonts.hpp"
#include "fonts/glyph_loader.hpp"

struct GLFWwindow;
struct ImGuiContext;

namespace hashgen {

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
    // Takes glyphs into the body font's atlas between layouts.
    GlyphLoader& glyph_loader() { return glyphs_; }
    // Uploads the atlas again after the glyph loader changed it.
    void upload_font_atlas();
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
