#include "tests/author/colour_disc.hpp"

#include "author/disc/build_disc.hpp"
#include "author/image/image_io.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/author/synthetic_images.hpp"

#include <gtest/gtest.h>

namespace marvex::test {

std::string colour_name(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const NamedColour* best = &kNamedColours[0];
    int best_distance = 1 << 30;
    for (const NamedColour& c : kNamedColours) {
        const int d = (c.r - r) * (c.r - r) + (c.g - g) * (c.g - g) + (c.b - b) * (c.b - b);
        if (d < best_distance) {
            best_distance = d;
            best = &c;
        }
    }
    return best->name;
}

std::string centre_colour(const Player& player)
{
    const std::uint32_t p = player.frame_buffer().pixels[108 * 248 + 124];
    return colour_name(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
}

void master_colour_disc(const std::filesystem::path& dir, const std::string& name, std::string_view script)
{
    for (const NamedColour& c : kNamedColours) {
        ASSERT_TRUE(author::write_png(dir / (std::string(c.name) + ".png"), solid_image(c.r, c.g, c.b)));
    }
    write_file(dir / (name + ".json"), script);
    auto parsed = author::load_disc_script(dir / (name + ".json"));
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    auto disc = author::master_script(*parsed);
    ASSERT_TRUE(disc.has_value()) << disc.error();
    ASSERT_TRUE(author::write_cue_bin(dir / (name + ".cue"), disc->sectors).has_value());
}

} // namespace marvex::test
