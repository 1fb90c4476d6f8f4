/*
 * Computes test pictures in memory from formulas, so tests that use them need no image files. Both
 * public functions go through one helper, which allocates the picture and calls a painter for each
 * pixel with its column, row and a pointer to its three colour bytes. Painters that compute smooth
 * values pass them through a clamp; the rest write values that already fit a byte.
 */
#include "tests/author/synthetic_images.hpp"

#include <cmath>
#include <functional>
#include <random>

namespace marvex::test {
namespace {

using author::RgbImage;

RgbImage make(const std::function<void(int, int, std::uint8_t*)>& pixel)
{
    // The vector starts as zeros, three bytes a pixel, so a painter that skips a channel leaves it
    // at 0.
    RgbImage img{author::kLumaWidth, author::kLumaHeight,
                 std::vector<std::uint8_t>(author::kLumaWidth * author::kLumaHeight * 3)};
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            // Rows are stored one after another without padding: at a width of 248, pixel (3, 2)
            // starts at byte (2 * 248 + 3) * 3 = 1497.
            pixel(x, y, img.rgb.data() + (y * img.width + x) * 3);
        }
    }
    return img;
}

// Clamps before rounding, because the cast alone would wrap: 256 would become 0. Halves round up,
// so 127.5 gives 128.
std::uint8_t byte(double v)
{
    return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v))));
}

} // namespace

RgbImage solid_image(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return make([&](int, int, std::uint8_t* p) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
    });
}

std::vector<SyntheticImage> synthetic_images()
{
    std::vector<SyntheticImage> images;
    images.push_back({"gradient", make([](int x, int y, std::uint8_t* p) {
                          // Dividing by the last column, 247, and below by the last row, 215,
                          // makes the ramps reach exactly 255 at the far edges.
                          p[0] = byte(x * 255.0 / 247);
                          p[1] = byte(y * 255.0 / 215);
                          p[2] = byte(128 + 60 * std::sin(x * 0.05 + y * 0.03));
                      })});
    images.push_back({"soft_shapes", make([](int x, int y, std::uint8_t* p) {
                          const double d = std::hypot(x - 124.0, y - 108.0);
                          p[0] = byte(128 + 100 * std::cos(d / 14.0));
                          p[1] = byte(90 + 80 * std::sin(x / 20.0));
                          p[2] = byte(160 - 70 * std::cos(y / 17.0));
                      })});
    images.push_back({"hard_edges", make([](int x, int y, std::uint8_t* p) {
                          const bool on = ((x / 16) + (y / 16)) % 2 == 0;
                          p[0] = on ? 230 : 20;
                          p[1] = on ? 220 : 30;
                          p[2] = on ? 200 : 60;
                      })});
    images.push_back({"saturated", make([](int x, int y, std::uint8_t* p) {
                          // Cells are 31 by 54 pixels and the six colours repeat along both axes.
                          // Pixel (100, 60) has 3 + 1 = 4, which sets red and blue and leaves
                          // green at 0.
                          const int band = (x / 31 + y / 54) % 6;
                          p[0] = (band == 0 || band == 3 || band == 4) ? 255 : 0;
                          p[1] = (band == 1 || band == 3 || band == 5) ? 255 : 0;
                          p[2] = (band == 2 || band == 4 || band == 5) ? 255 : 0;
                      })});
    // The fixed seed makes each call produce the same noise within one standard library; the
    // distribution's algorithm may differ between libraries. The painter captures the generator by
    // reference, so its state advances from pixel to pixel.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(0, 255);
    images.push_back({"noise", make([&](int, int, std::uint8_t* p) {
                          p[0] = static_cast<std::uint8_t>(noise(rng));
                          p[1] = static_cast<std::uint8_t>(noise(rng));
                          p[2] = static_cast<std::uint8_t>(noise(rng));
                      })});
    images.push_back({"flat_grey", solid_image(128, 128, 128)});
    images.push_back({"black", solid_image(0, 0, 0)});
    images.push_back({"white", solid_image(255, 255, 255)});
    return images;
}

} // namespace marvex::test
