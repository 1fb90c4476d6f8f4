/*
 * Builds small discs out of flat coloured pictures and tells from the player's output which
 * picture is on screen. Mastering writes pictures and script into one folder, then parses the
 * script, masters it and writes the disc. Reading back reduces one decoded pixel to a colour name.
 * Both sides use kNamedColours, so tests compare names and not exact pixel values.
 */
#include "tests/author/colour_disc.hpp"

#include "author/audio/wav.hpp"
#include "author/disc/build_disc.hpp"
#include "author/image/image_io.hpp"
#include "tests/author/synthetic_images.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace marvex::test {
namespace {

// An intro with sound, a menu whose choice times out back to the intro, a sequence that ends in a
// button jump, and a loop that waits for a button.
constexpr const char* kMenuScript = R"({"items": [
  {"label": "intro"}, {"still": "red.png", "seconds": 1, "audio": "tone.wav"},
  {"label": "menu"}, {"still": "blue.png", "seconds": 0.5},
  {"timeout": "intro"},
  {"choice": {"left": "green", "right": "yellow"}},
  {"label": "green"}, {"pictures": ["green.png", "green.png", "green.png", "green.png"], "rate": 4},
  {"button_jump": {"start": "menu", "b": "yellow"}},
  {"label": "yellow"}, {"still": "yellow.png", "seconds": 0.5},
  {"label": "wait"}, {"still": "magenta.png", "seconds": 0.5},
  {"loop": "wait"},
  {"jump": "menu"}
]})";

} // namespace

std::string colour_name(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const NamedColour* best = &kNamedColours[0];
    int best_distance = 1 << 30;
    for (const NamedColour& c : kNamedColours) {
        const int d = (c.r - r) * (c.r - r) + (c.g - g) * (c.g - g) + (c.b - b) * (c.b - b);
        // The largest possible distance is 3 * 255 * 255 = 195075, below 1 << 30, so the first
        // colour always replaces the start value. On a tie the earlier table entry stays.
        if (d < best_distance) {
            best_distance = d;
            best = &c;
        }
    }
    return best->name;
}

std::string centre_colour(const Player& player)
{
    // Row 108, column 124 in rows of 248 pixels; red is in bits 16 to 23, green in 8 to 15, blue
    // in 0 to 7.
    const std::uint32_t p = player.frame_buffer().pixels[108 * 248 + 124];
    return colour_name(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
}

void master_colour_disc(const std::filesystem::path& dir, const std::string& name, std::string_view script)
{
    // The pictures are written before the script is loaded, because parsing refuses a script whose
    // picture files are not found.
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

void master_menu_disc(const std::filesystem::path& dir)
{
    author::PcmAudio tone{37800, 1, {}};
    // At 37800 samples a second this is one second of sound, the length of the intro's still.
    for (int i = 0; i < 37800; ++i) {
        tone.samples.push_back(static_cast<std::int16_t>(8000 * std::sin(i * 0.07)));
    }
    write_file(dir / "tone.wav", author::wav_bytes(tone));
    master_colour_disc(dir, "menu", kMenuScript);
}

} // namespace marvex::test
