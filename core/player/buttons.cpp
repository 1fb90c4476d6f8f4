#include "player/buttons.hpp"

#include <array>

namespace marvex {

std::string_view button_name(PlaydiaButton button)
{
    static constexpr std::array<std::string_view, kButtonCount> names{"up", "down",  "left",  "right",
                                                                      "a",  "b",     "start", "select"};
    return names[static_cast<std::size_t>(button)];
}

} // namespace marvex
