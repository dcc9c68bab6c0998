#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace hashgen {

// 8-bit RGBA pixels, row by row, top row first.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// nullopt when the bytes are not a decodable image.
std::optional<RgbaImage> decode_png_rgba(std::span<const unsigned char> png);

// The PNG built into the program.
std::span<const unsigned char> window_icon_png();

}  // namespace hashgen
