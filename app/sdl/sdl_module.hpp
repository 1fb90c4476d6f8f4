#pragma once
// What the SDL layer gives the rest of the program: the window and the devices. On Linux the layer is
// a module (marvex-sdl.so beside the program) that the program loads only when a window opens, so that
// headless and map runs load no desktop library; elsewhere it is linked in. Includes no SDL header.
#include "app/window/frontend_devices.hpp"
#include "app/window/window.hpp"

#include <memory>

namespace marvex {

struct SdlFrontend {
    std::unique_ptr<WindowPlatform> (*window_platform)() = nullptr;
    std::unique_ptr<FrontendDevices> (*frontend_devices)() = nullptr;
};

// The module's one exported symbol: a function returning its SdlFrontend.
inline constexpr const char* kSdlModuleEntry = "marvex_sdl_frontend";
inline constexpr const char* kSdlModuleFile = "marvex-sdl.so";
using SdlModuleEntry = const SdlFrontend* (*)();

} // namespace marvex
