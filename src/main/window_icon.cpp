/*
 * Decodes PNG bytes into an owned RGBA pixel buffer with stb_image and gives the icon PNG linked
 * into the program as a byte span between two extern symbols.
 */
#include "main/window_icon.hpp"

#include <stb_image.h>

#include <cstddef>
#include <limits>
#include <memory>

#include "fonts/embedded_file.hpp"

extern "C" {
extern const unsigned char hashgen_window_icon_png[];
extern const unsigned char hashgen_window_icon_png_end[];
}

namespace hashgen {

namespace {

struct StbiFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

std::optional<RgbaImage> decode_png_rgba(std::span<const unsigned char> png) {
    // stbi_load_from_memory takes an int length, so larger inputs are refused before the cast
    // could wrap.
    if (png.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    int channels_in_file = 0;
    // Asking for STBI_rgb_alpha makes stb_image convert any channel count to four, and the
    // unique_ptr frees its buffer on every return.
    const std::unique_ptr<stbi_uc, StbiFree> pixels(
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height,
                              &channels_in_file, STBI_rgb_alpha));
    if (!pixels || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    // Four bytes per pixel whatever the file held: a 16 by 16 image copies 1024 bytes.
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    return RgbaImage{width, height, std::vector<std::uint8_t>(pixels.get(), pixels.get() + size)};
}

std::span<const unsigned char> window_icon_png() {
    return embedded_bytes(hashgen_window_icon_png, hashgen_window_icon_png_end);
}

}  // namespace hashgen
