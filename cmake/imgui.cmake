# Dear ImGui 1.86, built from Debian 12's source package (fetched by
# scripts/install-deps.sh): Debian's binary package uses 16-bit characters,
# which cannot hold a character above U+FFFF. Built as Debian builds it (its
# stb_truetype and stb_rect_pack from libstb), with 32-bit characters.
set(HASHGEN_IMGUI_SOURCE_DIR "/usr/local/src/hash-generator/imgui-1.86"
    CACHE PATH "Dear ImGui 1.86 source (Debian's imgui 1.86+ds source package)")
if(NOT EXISTS "${HASHGEN_IMGUI_SOURCE_DIR}/imgui.cpp")
    message(FATAL_ERROR
        "Dear ImGui source not found in ${HASHGEN_IMGUI_SOURCE_DIR}: run scripts/install-deps.sh")
endif()

add_library(dear_imgui STATIC
    ${HASHGEN_IMGUI_SOURCE_DIR}/imgui.cpp
    ${HASHGEN_IMGUI_SOURCE_DIR}/imgui_draw.cpp
    ${HASHGEN_IMGUI_SOURCE_DIR}/imgui_tables.cpp
    ${HASHGEN_IMGUI_SOURCE_DIR}/imgui_widgets.cpp
    ${HASHGEN_IMGUI_SOURCE_DIR}/misc/cpp/imgui_stdlib.cpp
    ${HASHGEN_IMGUI_SOURCE_DIR}/backends/imgui_impl_glfw.cpp
    ${HASHGEN_IMGUI_SOURCE_DIR}/backends/imgui_impl_opengl3.cpp
)
# The character width is part of the toolkit's interface: every user sees it.
target_compile_definitions(dear_imgui
    PUBLIC IMGUI_USE_WCHAR32
    PRIVATE
        IMGUI_DISABLE_STB_RECT_PACK_IMPLEMENTATION
        "IMGUI_STB_RECT_PACK_FILENAME=<stb/stb_rect_pack.h>"
        IMGUI_DISABLE_STB_TRUETYPE_IMPLEMENTATION
        "IMGUI_STB_TRUETYPE_FILENAME=<stb/stb_truetype.h>")
target_include_directories(dear_imgui SYSTEM PUBLIC
    ${HASHGEN_IMGUI_SOURCE_DIR}
    ${HASHGEN_IMGUI_SOURCE_DIR}/misc/cpp)
# Third-party code: its warnings are not ours to fail on, and it stays
# optimised in every build type (the font atlas is built at start-up). Its
# asserts stay on, as in Debian's build: a misuse aborts instead of drawing
# garbage.
target_compile_options(dear_imgui PRIVATE -w -UNDEBUG
    $<$<NOT:$<CONFIG:Release,RelWithDebInfo,MinSizeRel>>:-O2>)
set_target_properties(dear_imgui PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(dear_imgui
    PUBLIC PkgConfig::STB
    PRIVATE PkgConfig::GLFW ${CMAKE_DL_LIBS} m)
