// The entry of the SDL module (marvex-sdl.so): the program finds it by name when a window opens.
#include "app/sdl/sdl_module.hpp"

#include "app/sdl/sdl_devices.hpp"
#include "app/sdl/sdl_window.hpp"

extern "C" __attribute__((visibility("default"))) const marvex::SdlFrontend* marvex_sdl_frontend()
{
    static const marvex::SdlFrontend frontend{marvex::sdl_window_platform, marvex::sdl_frontend_devices};
    return &frontend;
}
