/*
 * Loads the core's shared library, resolves its retro_* functions and records what its callbacks
 * deliver. Libretro callbacks carry no user pointer, so the constructor puts the object in
 * `s_current` and the static callbacks find it there, which allows one live frontend at a time. A
 * test constructs the frontend, loads a disc or starts without one, then calls run(); the core
 * polls input and hands over picture and sound through the callbacks. The destructor undoes this
 * in reverse.
 */
#include "tests/libretro/core_frontend.hpp"

#include "core/common/path_names.hpp"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace marvex::test {
namespace {

// Set before the first callback is registered and cleared after retro_deinit, since the core may
// call back at any point in between.
CoreFrontend* s_current = nullptr;

// The system's shared-library loader: the core is a .dll on Windows, a .so elsewhere.
#if defined(_WIN32)
using Library = HMODULE;

Library open_library(const char* path)
{
    // The wide call takes names outside the system's code page, and LoadLibrary needs backslashes,
    // hence make_preferred. The temporary path lives until the call returns.
    return LoadLibraryW(path_from_utf8(path).make_preferred().c_str());
}

void* library_symbol(Library library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(library, name));
}

std::string library_error()
{
    return "Windows error " + std::to_string(GetLastError());
}
#else
using Library = void*;

Library open_library(const char* path)
{
    // RTLD_NOW makes unresolved symbols fail here, not at a later call; RTLD_LOCAL keeps the
    // core's symbols from serving libraries loaded afterwards.
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* library_symbol(Library library, const char* name)
{
    return dlsym(library, name);
}

std::string library_error()
{
    return dlerror();
}
#endif

// The cast checks nothing, so F must be the signature the core exports under `name`.
template <class F> F entry(Library library, const char* name)
{
    void* symbol = library_symbol(library, name);
    EXPECT_NE(symbol, nullptr) << "the core has no " << name;
    return reinterpret_cast<F>(symbol);
}

// The core stays loaded for the whole test program, as a frontend keeps it between games.
Library core_library()
{
    // Initialized on the first call. Later frontends get the same handle, so the core's global
    // variables keep their values from one frontend to the next.
    static Library library = open_library(MARVEX_LIBRETRO_CORE);
    return library;
}

// RetroPad buttons without a counterpart here read as not held.
bool held_on_pad(const ButtonSet& held, unsigned id)
{
    switch (id) {
    case RETRO_DEVICE_ID_JOYPAD_UP:
        return held[PlaydiaButton::Up];
    case RETRO_DEVICE_ID_JOYPAD_DOWN:
        return held[PlaydiaButton::Down];
    case RETRO_DEVICE_ID_JOYPAD_LEFT:
        return held[PlaydiaButton::Left];
    case RETRO_DEVICE_ID_JOYPAD_RIGHT:
        return held[PlaydiaButton::Right];
    case RETRO_DEVICE_ID_JOYPAD_A:
        return held[PlaydiaButton::A];
    case RETRO_DEVICE_ID_JOYPAD_B:
        return held[PlaydiaButton::B];
    case RETRO_DEVICE_ID_JOYPAD_START:
        return held[PlaydiaButton::Start];
    case RETRO_DEVICE_ID_JOYPAD_SELECT:
        return held[PlaydiaButton::Select];
    default:
        return false;
    }
}

} // namespace

// The constructor fills these by position, so the field order must match its initializer list.
struct CoreFrontend::Api {
    void (*set_environment)(retro_environment_t);
    void (*set_video_refresh)(retro_video_refresh_t);
    void (*set_audio_sample_batch)(retro_audio_sample_batch_t);
    void (*set_input_poll)(retro_input_poll_t);
    void (*set_input_state)(retro_input_state_t);
    void (*init)();
    void (*deinit)();
    unsigned (*api_version)();
    void (*get_system_info)(retro_system_info*);
    void (*get_system_av_info)(retro_system_av_info*);
    bool (*load_game)(const retro_game_info*);
    void (*unload_game)();
    void (*run)();
    void (*reset)();
    std::size_t (*serialize_size)();
    bool (*serialize)(void*, std::size_t);
    bool (*unserialize)(const void*, std::size_t);
};

CoreFrontend::CoreFrontend()
{
    Library library = core_library();
    // `m_api` stays null and `s_current` untouched, which the destructor recognizes by its null
    // check.
    if (library == nullptr) {
        ADD_FAILURE() << "cannot open " << MARVEX_LIBRETRO_CORE << ": " << library_error();
        return;
    }
    // Swapping two entries of different types would not compile, but init, deinit, unload_game,
    // run and reset share one signature and could be exchanged unnoticed.
    m_api = new Api{
        entry<decltype(Api::set_environment)>(library, "retro_set_environment"),
        entry<decltype(Api::set_video_refresh)>(library, "retro_set_video_refresh"),
        entry<decltype(Api::set_audio_sample_batch)>(library, "retro_set_audio_sample_batch"),
        entry<decltype(Api::set_input_poll)>(library, "retro_set_input_poll"),
        entry<decltype(Api::set_input_state)>(library, "retro_set_input_state"),
        entry<decltype(Api::init)>(library, "retro_init"),
        entry<decltype(Api::deinit)>(library, "retro_deinit"),
        entry<decltype(Api::api_version)>(library, "retro_api_version"),
        entry<decltype(Api::get_system_info)>(library, "retro_get_system_info"),
        entry<decltype(Api::get_system_av_info)>(library, "retro_get_system_av_info"),
        entry<decltype(Api::load_game)>(library, "retro_load_game"),
        entry<decltype(Api::unload_game)>(library, "retro_unload_game"),
        entry<decltype(Api::run)>(library, "retro_run"),
        entry<decltype(Api::reset)>(library, "retro_reset"),
        entry<decltype(Api::serialize_size)>(library, "retro_serialize_size"),
        entry<decltype(Api::serialize)>(library, "retro_serialize"),
        entry<decltype(Api::unserialize)>(library, "retro_unserialize"),
    };
    EXPECT_EQ(s_current, nullptr) << "one frontend at a time";
    s_current = this;
    EXPECT_EQ(m_api->api_version(), RETRO_API_VERSION);
    // Libretro requires the environment callback before retro_init, and a core may use it at once,
    // from inside this very call.
    m_api->set_environment(&CoreFrontend::environment);
    m_api->set_video_refresh(&CoreFrontend::video_refresh);
    m_api->set_audio_sample_batch(&CoreFrontend::audio_batch);
    m_api->set_input_poll(&CoreFrontend::input_poll);
    m_api->set_input_state(&CoreFrontend::input_state);
    m_api->init();
}

CoreFrontend::~CoreFrontend()
{
    if (m_api == nullptr) {
        return;
    }
    // A disc must be unloaded before retro_deinit, and only a load that succeeded counts.
    if (m_loaded) {
        m_api->unload_game();
    }
    m_api->deinit();
    delete m_api;
    // Cleared last, because unloading and deinit can still log or query the environment.
    s_current = nullptr;
}

bool CoreFrontend::load(const std::filesystem::path& disc)
{
    // Frontends hand the core UTF-8 paths.
    const std::string path = path_utf8(disc);
    // Only the path is given, with no data and size 0, so the core has to read the file itself.
    // The string behind it lasts until this function returns.
    const retro_game_info game{path.c_str(), nullptr, 0, nullptr};
    m_loaded = m_api->load_game(&game);
    return m_loaded;
}

bool CoreFrontend::load_without_content()
{
    // A null game is how libretro starts a core without content; success still needs the later
    // unload.
    m_loaded = m_api->load_game(nullptr);
    return m_loaded;
}

void CoreFrontend::run(ButtonSet held)
{
    // The buttons must be in place before retro_run, during which the core asks for them. Clearing
    // the poll flag lets input_state notice a read without a poll in this run, and clearing the
    // sound leaves just this run's samples. The picture is kept, so frame() still returns the
    // previous one when the core shows none.
    m_held = held;
    m_polled = false;
    m_frame_sound.clear();
    m_api->run();
}

void CoreFrontend::reset()
{
    m_api->reset();
}
std::size_t CoreFrontend::serialize_size()
{
    return m_api->serialize_size();
}

bool CoreFrontend::serialize(std::vector<std::uint8_t>& state)
{
    // The size is asked for anew each time, and whatever the vector held before is overwritten
    // with zeros.
    state.assign(m_api->serialize_size(), 0);
    return serialize_into(state);
}

bool CoreFrontend::serialize_into(std::vector<std::uint8_t>& buffer)
{
    return m_api->serialize(buffer.data(), buffer.size());
}

bool CoreFrontend::unserialize(const std::vector<std::uint8_t>& state)
{
    return m_api->unserialize(state.data(), state.size());
}

retro_system_info CoreFrontend::system_info()
{
    // Zeroed first, so fields the core does not fill read as zero or null.
    retro_system_info info{};
    m_api->get_system_info(&info);
    return info;
}

retro_system_av_info CoreFrontend::av_info()
{
    retro_system_av_info info{};
    m_api->get_system_av_info(&info);
    return info;
}

// False tells the core that a command is unsupported. Unlisted commands all end there, including
// the query whether a null picture may repeat the last one.
bool CoreFrontend::environment(unsigned command, void* data)
{
    CoreFrontend& self = *s_current;
    switch (command) {
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
        static_cast<retro_log_callback*>(data)->log = &CoreFrontend::log_printf;
        return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
        // Any format is accepted here; video_refresh checks it when a picture arrives.
        self.m_pixel_format = *static_cast<const retro_pixel_format*>(data);
        return true;
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS: {
        self.m_descriptors.clear();
        self.m_descriptor_names.clear();
        // The list ends at an entry with a null description. A new list replaces the old one, and
        // the texts are also copied because the descriptors themselves keep pointing into the
        // core's memory.
        for (auto* d = static_cast<const retro_input_descriptor*>(data); d->description != nullptr; ++d) {
            self.m_descriptors.push_back(*d);
            self.m_descriptor_names.emplace_back(d->description);
        }
        return true;
    }
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
        return true;
    default:
        return false;
    }
}

void CoreFrontend::video_refresh(const void* data, unsigned width, unsigned height, std::size_t pitch)
{
    CoreFrontend& self = *s_current;
    ++self.m_video_calls;
    // Repeated frames passed as null fail the test, as this frontend never offers to accept them.
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(self.m_pixel_format, RETRO_PIXEL_FORMAT_XRGB8888);
    ASSERT_GE(pitch, width * sizeof(std::uint32_t));
    self.m_frame_address = static_cast<const std::uint32_t*>(data);
    self.m_frame.resize(std::size_t{width} * height);
    for (unsigned y = 0; y < height; ++y) {
        // The pitch is in bytes and may exceed the row, so rows are copied one by one without
        // their padding. With width 256 and pitch 1088, row 1 is read at byte 1088 and written at
        // pixel 256, skipping 64 bytes.
        std::memcpy(self.m_frame.data() + std::size_t{y} * width, static_cast<const std::uint8_t*>(data) + y * pitch,
                    width * sizeof(std::uint32_t));
    }
}

std::size_t CoreFrontend::audio_batch(const std::int16_t* data, std::size_t frames)
{
    CoreFrontend& self = *s_current;
    // A frame is one left and one right sample, so 735 frames append 1470 values. Returning
    // `frames` reports them all as consumed.
    self.m_frame_sound.insert(self.m_frame_sound.end(), data, data + 2 * frames);
    return frames;
}

void CoreFrontend::input_poll()
{
    s_current->m_polled = true;
}

std::int16_t CoreFrontend::input_state(unsigned port, unsigned device, unsigned, unsigned id)
{
    const CoreFrontend& self = *s_current;
    EXPECT_TRUE(self.m_polled) << "input read before retro_run polled it";
    // One RetroPad on port 0 is simulated; other ports and devices read as idle.
    if (port != 0 || device != RETRO_DEVICE_JOYPAD) {
        return 0;
    }
    return held_on_pad(self.m_held, id) ? 1 : 0;
}

void CoreFrontend::log_printf(retro_log_level level, const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    // Messages longer than 4095 characters are cut, and the text stays terminated.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    s_current->m_log.push_back({level, text});
}

} // namespace marvex::test
