#pragma once
// The window's size and place on the screen.
#include "app/cli/options.hpp"
#include "app/window/window.hpp"

#include <cstdint>

namespace marvex {

// 288 x scale by 216 x scale, or the screen size with `fullscreen`.
ClientSize client_size(const Cli& cli, ClientSize screen);
// The largest scale from 1 to `asked` whose window (288 x scale by 216 x scale) fits in `usable`; 1
// when none does.
std::uint32_t fitting_scale(std::uint32_t asked, ClientSize usable);
// Where a window of `size` stands centred in `area` (at its top-left corner when larger).
ScreenPoint centred_in(const ScreenArea& area, ClientSize size);

} // namespace marvex
