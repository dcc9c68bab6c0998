/*
 * Starts and stops Dear ImGui for one GLFW window: the context, then the GLFW platform backend,
 * then the OpenGL 3 renderer, each a member whose destructor undoes its constructor. Each frame
 * runs begin_frame, the caller's layout, end_frame, then draw. upload_font_atlas sends the texture
 * again after glyphs were added.
 */
#include "main/imgui_session.hpp"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <utility>

#include "main/startup_error.hpp"

namespace hashgen {

namespace {

// RGBA (12, 12, 12, 180); the window's panel covers it entirely.
struct ClearColour {
    float r, g, b, a;
};
constexpr ClearColour kClearColour{12.0f / 255.0f, 12.0f / 255.0f, 12.0f / 255.0f, 180.0f / 255.0f};

}  // namespace

ImGuiSession::Context::Context(float scale, BuiltFonts built)
    : built_fonts(std::move(built)), context(ImGui::CreateContext(built_fonts.atlas.get())) {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the program writes no files
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;

    ImGui::StyleColorsDark();
    // Multiplies the style's sizes, so a scale of 2 doubles paddings and spacings.
    ImGui::GetStyle().ScaleAllSizes(scale);
}

ImGuiSession::Context::~Context() {
    ImGui::DestroyContext(context);
}

ImGuiSession::PlatformBackend::PlatformBackend(GLFWwindow* window) {
    // Chains to the callbacks the window installed before.
    if (!ImGui_ImplGlfw_InitForOpenGL(window, true)) {
        throw StartupError("the GLFW backend of Dear ImGui could not start");
    }
}

ImGuiSession::PlatformBackend::~PlatformBackend() {
    ImGui_ImplGlfw_Shutdown();
}

ImGuiSession::RendererBackend::RendererBackend() {
    // A false from either step throws, so the session's constructor fails and the members already
    // started stop in reverse order.
    if (!ImGui_ImplOpenGL3_Init("#version 130") || !ImGui_ImplOpenGL3_CreateDeviceObjects()) {
        throw StartupError("the OpenGL 3 renderer of Dear ImGui could not start");
    }
    // The font texture is in the GL context now: drop the atlas's pixels.
    // The font files stay (borrowed, not copied) for the glyphs added later.
    ImGui::GetIO().Fonts->ClearTexData();
}

ImGuiSession::RendererBackend::~RendererBackend() {
    ImGui_ImplOpenGL3_Shutdown();
}

ImGuiSession::ImGuiSession(GLFWwindow* window, float scale, BuiltFonts built_fonts)
    : context_(scale, std::move(built_fonts)),
      platform_(window),
      glyphs_(*context_.built_fonts.atlas, *context_.built_fonts.app_fonts.body) {}

void ImGuiSession::begin_frame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
}

void ImGuiSession::end_frame() {
    ImGui::Render();
}

void ImGuiSession::upload_font_atlas() {
    // Destroy, then create: the GL texture is rebuilt from the atlas's current pixels, and the
    // pixels are dropped again as in RendererBackend.
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
    ImGui::GetIO().Fonts->ClearTexData();
}

void ImGuiSession::draw(GLFWwindow* window) {
    int width = 0;
    int height = 0;
    // Uses the framebuffer size, not the window size, so the viewport covers every pixel when the
    // two differ on scaled displays.
    glfwGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(kClearColour.r, kClearColour.g, kClearColour.b, kClearColour.a);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace hashgen
