// The libretro entry points. They only hand over to RetroCore; every other symbol of the library
// stays hidden (exports.map).
#include "core/common/version.hpp"
#include "libretro/retro_core.hpp"
#include "libretro/retro_input.hpp"

#include <libretro.h>

#include <cstdint>
#include <optional>
#include <span>

namespace {

using marvex::retro::FrontendCallbacks;
using marvex::retro::RetroCore;

// Filled in piece by piece by the retro_set_ functions and left alone by retro_deinit, so the
// callbacks outlast the core and a second retro_init finds them still set.
FrontendCallbacks g_frontend;
// Holds a core only between retro_init and retro_deinit; the entry points that use it test it
// first, and without one they do nothing or return false or 0.
std::optional<RetroCore> g_core;

retro_log_printf_t frontend_log()
{
    retro_log_callback callback{};
    if (g_frontend.environment != nullptr && g_frontend.environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &callback)) {
        return callback.log;
    }
    return nullptr;
}

// The callback must be set before this is called. The cast is needed because libretro passes both
// input and output data through one non-const pointer.
bool environment(unsigned command, const void* data)
{
    return g_frontend.environment(command, const_cast<void*>(data));
}

} // namespace

extern "C" {

RETRO_API unsigned retro_api_version(void)
{
    return RETRO_API_VERSION;
}

RETRO_API void retro_set_environment(retro_environment_t callback)
{
    g_frontend.environment = callback;
    bool no_game = false;
    callback(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &no_game);
}
RETRO_API void retro_set_video_refresh(retro_video_refresh_t callback)
{
    g_frontend.video_refresh = callback;
}
// Sound goes out only in batches, so the single-sample callback is dropped.
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t callback)
{
    g_frontend.audio_batch = callback;
}
RETRO_API void retro_set_input_poll(retro_input_poll_t callback)
{
    g_frontend.input_poll = callback;
}
RETRO_API void retro_set_input_state(retro_input_state_t callback)
{
    g_frontend.input_state = callback;
}

RETRO_API void retro_init(void)
{
    // The log callback is fetched once, here, so the environment must already be set for the core
    // to get one. A repeated call replaces the old core and its disc.
    g_core.emplace(frontend_log());
}
RETRO_API void retro_deinit(void)
{
    g_core.reset();
}

RETRO_API void retro_get_system_info(retro_system_info* info)
{
    *info = retro_system_info{};
    info->library_name = "marvex";
    info->library_version = marvex::marvex_version();
    info->valid_extensions = "cue|chd|zip|bin|iso|img";
    // retro_load_game passes on only the path, never file contents from memory.
    info->need_fullpath = true;
    // The core reads ZIP archives itself (a sheet and its tracks in one archive).
    info->block_extract = true;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info)
{
    *info = marvex::retro::av_info();
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API void retro_reset(void)
{
    if (g_core) {
        g_core->restart();
    }
}

RETRO_API void retro_run(void)
{
    if (g_core) {
        g_core->run(g_frontend);
    }
}

RETRO_API bool retro_load_game(const retro_game_info* game)
{
    if (!g_core) {
        return false;
    }
    if (game == nullptr || game->path == nullptr) {
        g_core->report_error(
            marvex::ErrorReport::plain("no disc: the core plays a disc image (.cue, .zip, .bin, .iso or .img)"));
        return false;
    }
    // The core's pixels are 32 bits wide, while libretro assumes a 16-bit format unless told
    // otherwise, so a refusal ends the load before the disc is opened.
    retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
    if (!environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
        g_core->report_error(marvex::ErrorReport::plain("the frontend cannot show XRGB8888 pictures"));
        return false;
    }
    // The result is ignored: descriptors only label the buttons, and the disc plays without them.
    environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, marvex::retro::input_descriptors().data());
    // Loading first unloads the previous disc, so a failure here leaves none loaded.
    return g_core->load(game->path);
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t)
{
    return false;
}

RETRO_API void retro_unload_game(void)
{
    if (g_core) {
        g_core->unload();
    }
}

RETRO_API unsigned retro_get_region(void)
{
    return RETRO_REGION_NTSC;
}

// Save states are the player's snapshots, padded with zeros to one fixed size.
RETRO_API size_t retro_serialize_size(void)
{
    return g_core ? g_core->state_size() : 0;
}
RETRO_API bool retro_serialize(void* data, size_t size)
{
    // A 900-byte snapshot in a 1,000-byte buffer is followed by 100 zeros; one larger than the
    // buffer is reported and fails.
    return g_core && data != nullptr && g_core->save_state(std::span(static_cast<std::uint8_t*>(data), size));
}
RETRO_API bool retro_unserialize(const void* data, size_t size)
{
    return g_core && data != nullptr && g_core->load_state(std::span(static_cast<const std::uint8_t*>(data), size));
}

RETRO_API void retro_cheat_reset(void) {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

RETRO_API void* retro_get_memory_data(unsigned)
{
    return nullptr;
}
RETRO_API size_t retro_get_memory_size(unsigned)
{
    return 0;
}

} // extern "C"
