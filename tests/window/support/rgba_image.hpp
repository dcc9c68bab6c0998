#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace hashgen::test_support {

struct LoadedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // row by row
};

std::optional<LoadedImage> load_png(const std::filesystem::path& png);

// Mean luma (Rec. 601) of all pixels, 0 to 255.
double mean_luminance(const LoadedImage& image);

}  // namespace hashgen::test_support
