#pragma once
// The window layer through SDL2.
#include "app/window/window.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace marvex {

// The SDL2 platform (video subsystem started on first use, SDL shut down when it goes away).
std::unique_ptr<WindowPlatform> sdl_window_platform();

// Why a window on SDL's video driver `driver` would never be seen: SDL falls back to a driver that
// shows nothing (offscreen, dummy, evdev) when no display can be reached, and that is an error unless
// the user asked for it in `requested` (SDL_VIDEODRIVER: one name or a comma-separated list; null when
// unset). None when the driver shows its windows or was asked for.
std::optional<std::string> invisible_driver_error(std::string_view driver, const char* requested);

} // namespace marvex
