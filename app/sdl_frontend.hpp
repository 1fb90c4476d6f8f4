#pragma once
// The SDL window and devices for a window run: from the SDL module, loaded on the first call (Linux,
// sdl_frontend_loaded.cpp), or linked into the program (Windows, sdl_frontend_linked.cpp).
#include "app/sdl/sdl_module.hpp"
#include "core/common/error_report.hpp"
#include "core/common/result.hpp"

namespace marvex {

Result<SdlFrontend, ErrorReport> sdl_frontend();

} // namespace marvex
