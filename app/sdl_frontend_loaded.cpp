// The SDL layer as a module beside the program, loaded when the first window opens: a headless or
// map run never loads SDL2 and the desktop libraries it brings (X11, Wayland, PulseAudio...).
#include "app/sdl_frontend.hpp"

#include "core/common/path_names.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace marvex {
namespace {

// The module's path: beside the running program.
std::filesystem::path module_path()
{
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(kSdlModuleFile) : program.parent_path() / kSdlModuleFile;
}

} // namespace

Result<SdlFrontend, ErrorReport> sdl_frontend()
{
    const std::filesystem::path path = module_path();
    // Kept loaded for the rest of the process: the window's objects live in it.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        // dlerror's text names the file.
        return fail(ErrorReport::wrap("cannot load the window module",
                                      why != nullptr ? why : "cannot load " + display_path(path)));
    }
    void* entry = dlsym(module, kSdlModuleEntry);
    if (entry == nullptr) {
        return fail(ErrorReport::plain("the window module " + display_path(path) + " has no " + kSdlModuleEntry));
    }
    return *reinterpret_cast<SdlModuleEntry>(entry)();
}

} // namespace marvex
