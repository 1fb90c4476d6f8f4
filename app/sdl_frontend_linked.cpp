// The SDL layer linked into the program (the static Windows build).
#include "app/sdl_frontend.hpp"

#include "app/sdl/sdl_devices.hpp"
#include "app/sdl/sdl_window.hpp"

namespace marvex {

Result<SdlFrontend, ErrorReport> sdl_frontend()
{
    return SdlFrontend{sdl_window_platform, sdl_frontend_devices};
}

} // namespace marvex
