/*
 * Decodes a PNG through stb_image into packed RGBA bytes and averages Rec. 601 luma over them;
 * load_png fills the LoadedImage that mean_luminance reads.
 */
#include "support/rgba_image.hpp"

#include <stb_image.h>

#include <memory>

namespace hashgen::test_support {

std::optional<LoadedImage> load_png(const std::filesystem::path& png) {
    int width = 0;
    int height = 0;
    int channels = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load(png.c_str(), &width, &height, &channels, STBI_rgb_alpha), stbi_image_free);
    if (!pixels) {
        return std::nullopt;
    }
    // Four bytes per pixel whatever `channels` says, because STBI_rgb_alpha forces RGBA: a 3x2
    // image copies 24 bytes.
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    return LoadedImage{width, height, std::vector<std::uint8_t>(pixels.get(), pixels.get() + size)};
}

double mean_luminance(const LoadedImage& image) {
    double sum = 0.0;
    const std::size_t pixels = image.rgba.size() / 4;
    for (std::size_t i = 0; i < pixels; ++i) {
        sum += 0.299 * image.rgba[i * 4] + 0.587 * image.rgba[i * 4 + 1] +
               0.114 * image.rgba[i * 4 + 2];
    }
    // An empty image yields 0 rather than dividing by zero.
    return pixels == 0 ? 0.0 : sum / static_cast<double>(pixels);
}

}  // namespace hashgen::test_support
