#pragma once
#include "core/player/player.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace marvex::test {

// Flat colours far enough apart that a decoded picture of one is still nearest to it.
struct NamedColour {
    const char* name;
    std::uint8_t r, g, b;
};
inline constexpr NamedColour kNamedColours[] = {
    {"black", 0, 0, 0},     {"red", 220, 30, 30},     {"blue", 30, 30, 220},
    {"green", 30, 200, 30}, {"yellow", 230, 220, 40}, {"magenta", 220, 40, 220},
};

// The name of the colour in kNamedColours nearest to a pixel.
std::string colour_name(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The named colour at the centre of the player's picture.
std::string centre_colour(const Player& player);

// Writes a picture of every named colour ("red.png", ...) and `script` as NAME.json into `dir`,
// masters the script and writes the disc as NAME.cue; any failure fails the running test.
void master_colour_disc(const std::filesystem::path& dir, const std::string& name, std::string_view script);

// The menu disc of the tests, with its pictures and its sound, as "menu.cue" in `dir`.
void master_menu_disc(const std::filesystem::path& dir);

} // namespace marvex::test
