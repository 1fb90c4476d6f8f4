#pragma once
// The window frontend's devices through SDL.
#include "app/window/frontend_devices.hpp"

#include <memory>

namespace marvex {

// The default output device (init_audio) and the game-controller library (init_gamepad).
std::unique_ptr<FrontendDevices> sdl_frontend_devices();

} // namespace marvex
