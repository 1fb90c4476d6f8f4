#pragma once
// A minimal libretro frontend for tests: it loads the core (dlopen, or LoadLibrary on Windows) and
// drives it through the libretro API only, recording what the core hands back.
#include "core/player/buttons.hpp"

#include <libretro.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace marvex::test {

// A press as the headless runner's --press-at makes it: held for five host frames.
struct Press {
    std::uint32_t frame;
    PlaydiaButton button;
};

// The buttons `presses` hold at host frame `i`.
inline ButtonSet held_at(const std::vector<Press>& presses, std::uint32_t i)
{
    ButtonSet held;
    for (const Press& p : presses) {
        if (p.frame <= i && i - p.frame < 5) {
            held[p.button] = true;
        }
    }
    return held;
}

struct LogRecord {
    retro_log_level level;
    std::string text;
};

class CoreFrontend {
public:
    // Opens the built core and calls retro_set_* and retro_init; fails the running test when the
    // library or one of its entry points is missing.
    CoreFrontend();
    // retro_deinit (after retro_unload_game when a disc is loaded).
    ~CoreFrontend();
    CoreFrontend(const CoreFrontend&) = delete;
    CoreFrontend& operator=(const CoreFrontend&) = delete;

    bool load(const std::filesystem::path& disc);
    bool load_without_content();
    // One retro_run with these buttons held on the RetroPad.
    void run(ButtonSet held);
    void reset();
    std::size_t serialize_size();
    // A buffer of retro_serialize_size zeros, filled by retro_serialize.
    bool serialize(std::vector<std::uint8_t>& state);
    // retro_serialize into `buffer` as it is (its size and bytes).
    bool serialize_into(std::vector<std::uint8_t>& buffer);
    bool unserialize(const std::vector<std::uint8_t>& state);
    retro_system_info system_info();
    retro_system_av_info av_info();

    // The last picture the core showed (0x00RRGGBB, row-major), its size and pitch.
    const std::vector<std::uint32_t>& frame() const { return m_frame; }
    // Where the core's last picture was, as it handed it over: frontends draw it again from there.
    const std::uint32_t* frame_address() const { return m_frame_address; }
    // Sound of the last retro_run (stereo interleaved).
    const std::vector<std::int16_t>& frame_sound() const { return m_frame_sound; }
    const std::vector<LogRecord>& log() const { return m_log; }
    retro_pixel_format pixel_format() const { return m_pixel_format; }
    const std::vector<retro_input_descriptor>& descriptors() const { return m_descriptors; }
    unsigned video_calls() const { return m_video_calls; }

private:
    static bool environment(unsigned command, void* data);
    static void video_refresh(const void* data, unsigned width, unsigned height, std::size_t pitch);
    static std::size_t audio_batch(const std::int16_t* data, std::size_t frames);
    static void input_poll();
    static std::int16_t input_state(unsigned port, unsigned device, unsigned index, unsigned id);
    static void log_printf(retro_log_level level, const char* format, ...);

    struct Api; // the resolved entry points
    Api* m_api = nullptr;
    bool m_loaded = false;

    ButtonSet m_held;
    bool m_polled = false;
    std::vector<std::uint32_t> m_frame;
    std::vector<std::int16_t> m_frame_sound;
    std::vector<LogRecord> m_log;
    std::vector<retro_input_descriptor> m_descriptors;
    std::vector<std::string> m_descriptor_names;
    retro_pixel_format m_pixel_format = RETRO_PIXEL_FORMAT_0RGB1555;
    unsigned m_video_calls = 0;
    const std::uint32_t* m_frame_address = nullptr;
};

} // namespace marvex::test
