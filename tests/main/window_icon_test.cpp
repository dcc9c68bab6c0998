/*
 * Decodes the window icon's embedded PNG into RGBA pixels and checks its 64 by 64 size and buffer
 * length. It samples pixels that fix its look: clear corners, an opaque blue disc and opaque white
 * strokes where the # crosses. A second test feeds the decoder bytes that are not a whole PNG and
 * expects no image.
 */
#include "main/window_icon.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace hashgen {
namespace {

struct Pixel {
    std::uint8_t r, g, b, a;
};

// Pixels are row-major with 4 bytes each, so (32, 8) in a 64-wide image starts at (8 * 64 + 32) *
// 4 = 2176. Widening to size_t before multiplying keeps the index from overflowing int.
Pixel pixel_at(const RgbaImage& image, int x, int y) {
    const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                     static_cast<std::size_t>(x)) *
                    4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

TEST(WindowIcon, IsA64By64WhiteNumberSignOnABlueDiscWithClearCorners) {
    const auto icon = decode_png_rgba(window_icon_png());
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->width, 64);
    ASSERT_EQ(icon->height, 64);
    ASSERT_EQ(icon->pixels.size(), 64u * 64u * 4u);

    for (const auto& [x, y] :
         std::array<std::pair<int, int>, 4>{{{0, 0}, {63, 0}, {0, 63}, {63, 63}}}) {
        // The disc does not reach the corners, so all four corner pixels must be fully
        // transparent.
        EXPECT_EQ(pixel_at(*icon, x, y).a, 0) << x << "," << y;
    }
    // Inside the disc, away from the strokes: opaque blue.
    const Pixel disc = pixel_at(*icon, 32, 8);
    EXPECT_EQ(disc.a, 255);
    EXPECT_GT(disc.b, 150);
    EXPECT_LT(disc.r, 100);
    // Where the strokes of the # cross: opaque white.
    const Pixel stroke = pixel_at(*icon, 26, 25);
    EXPECT_EQ(stroke.a, 255);
    EXPECT_GT(stroke.r, 240);
    EXPECT_GT(stroke.g, 240);
    EXPECT_GT(stroke.b, 240);
}

TEST(WindowIcon, BytesThatAreNoImageDoNotDecode) {
    // Only the first eight bytes are given; aggregate initialisation zeroes the other eight. The
    // data starts like a PNG signature but is not one.
    const std::array<unsigned char, 16> garbage{0x89, 'P', 'N', 'G', 1, 2, 3, 4};
    EXPECT_FALSE(decode_png_rgba(garbage));
    EXPECT_FALSE(decode_png_rgba({}));
    const auto png = window_icon_png();
    // The first half of the real icon must be rejected, not decoded into a partial image.
    EXPECT_FALSE(decode_png_rgba(png.first(png.size() / 2))) << "a truncated PNG";
}

}  // namespace
}  // namespace hashgen
