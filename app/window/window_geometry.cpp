/*
 * Works out the window's client size, scale and position by arithmetic alone, without asking the
 * platform.
 */
#include "app/window/window_geometry.hpp"

#include "app/files/presentation.hpp"

#include <algorithm>

namespace marvex {

ClientSize client_size(const Cli& cli, ClientSize screen)
{
    if (cli.fullscreen) {
        return screen;
    }
    return ClientSize{kPresentationWidth * cli.scale, kPresentationHeight * cli.scale};
}

std::uint32_t fitting_scale(std::uint32_t asked, ClientSize usable)
{
    std::uint32_t scale = std::max(asked, 1u);
    // Both sides must fit: asked 4 in 1000x700 fails at 1152x864 and settles on 3, 864x648.
    while (scale > 1 && (kPresentationWidth * scale > usable.width || kPresentationHeight * scale > usable.height)) {
        --scale;
    }
    return scale;
}

ScreenPoint centred_in(const ScreenArea& area, ClientSize size)
{
    const auto offset = [](std::uint32_t room, std::uint32_t length) {
        // Compared first because the unsigned difference would wrap for a window larger than the
        // area.
        return room > length ? static_cast<int>((room - length) / 2) : 0;
    };
    return ScreenPoint{area.origin.x + offset(area.size.width, size.width),
                       area.origin.y + offset(area.size.height, size.height)};
}

} // namespace marvex
