// The C entry points that the page's worker and the node runner call (the module's exports). One
// session per module; strings returned stay valid until the next call that returns one.
#include "core/audio/xa_resample.hpp"
#include "core/common/log.hpp"
#include "core/common/version.hpp"
#include "core/player/host_rates.hpp"
#include "core/player/pad_buttons.hpp"
#include "web/web_session.hpp"

#include <emscripten/emscripten.h>
#include <fmt/format.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <string>

namespace {

marvex::web::WebSession& session()
{
    static marvex::web::WebSession the_session;
    return the_session;
}

const char* keep(std::string text)
{
    static std::string kept;
    kept = std::move(text);
    return kept.c_str();
}

// Bit i of `bits` is console button i (PlaydiaButton order).
marvex::ButtonSet buttons_from_bits(unsigned bits)
{
    marvex::ButtonSet set;
    for (std::size_t i = 0; i < marvex::kButtonCount; ++i) {
        set.held[i] = (bits >> i & 1u) != 0;
    }
    return set;
}

unsigned bits_from_buttons(const marvex::ButtonSet& set)
{
    unsigned bits = 0;
    for (std::size_t i = 0; i < marvex::kButtonCount; ++i) {
        bits |= set.held[i] ? 1u << i : 0u;
    }
    return bits;
}

} // namespace

extern "C" {

// Log records as the program writes them, one line each on the console's error stream.
EMSCRIPTEN_KEEPALIVE void marvex_init()
{
    auto sink = std::make_shared<spdlog::sinks::stderr_sink_st>();
    spdlog::set_default_logger(std::make_shared<spdlog::logger>(marvex::kLogMain, sink));
    spdlog::set_formatter(
        std::make_unique<spdlog::pattern_formatter>("[%Y-%m-%dT%H:%M:%SZ %l %n] %v", spdlog::pattern_time_type::utc));
}

EMSCRIPTEN_KEEPALIVE const char* marvex_version_text()
{
    return keep(std::string(marvex::marvex_version()));
}

EMSCRIPTEN_KEEPALIVE int marvex_picture_width()
{
    return marvex::kPictureWidth;
}
EMSCRIPTEN_KEEPALIVE int marvex_picture_height()
{
    return marvex::kPictureHeight;
}
EMSCRIPTEN_KEEPALIVE int marvex_host_frames_per_second()
{
    return static_cast<int>(marvex::kHostFramesPerSecond);
}
EMSCRIPTEN_KEEPALIVE int marvex_sample_rate()
{
    return static_cast<int>(marvex::kOutputSampleRate);
}

// 1 when the disc at `path` (UTF-8, in the module's file system) is loaded; 0 with marvex_error_text.
EMSCRIPTEN_KEEPALIVE int marvex_load(const char* path)
{
    return session().load(path) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void marvex_restart()
{
    session().restart();
}

// One host frame with the buttons in `buttons` held; a marvex::web::StepResult.
EMSCRIPTEN_KEEPALIVE int marvex_step(unsigned buttons)
{
    return static_cast<int>(session().step(buttons_from_bits(buttons)));
}

EMSCRIPTEN_KEEPALIVE const std::uint32_t* marvex_pixels()
{
    return session().pixels();
}
EMSCRIPTEN_KEEPALIVE const std::int16_t* marvex_sound()
{
    return session().sound().data();
}
// Stereo frames in marvex_sound.
EMSCRIPTEN_KEEPALIVE int marvex_sound_frames()
{
    return static_cast<int>(session().sound().size() / marvex::kOutputChannels);
}
// The loaded disc's identity (what a snapshot records to recognise it) as text, the page's key for
// the states it keeps of the disc; empty without a disc.
EMSCRIPTEN_KEEPALIVE const char* marvex_disc_key()
{
    const auto& identity = session().player().disc_identity();
    if (!identity) {
        return keep({});
    }
    return keep(fmt::format("{:08x}-{:08x}-{:08x}", identity->kind, identity->sector_count, identity->sample_crc));
}
EMSCRIPTEN_KEEPALIVE double marvex_host_frames()
{
    return static_cast<double>(session().player().host_frames());
}

// A standard gamepad as console buttons, by the program's one mapping. `digital` has bit 0 up,
// 1 down, 2 left, 3 right, 4 the bottom face button, 5 the right-hand one, 6 Start, 7 Back; the axes
// are fractions of their travel, Y positive up.
EMSCRIPTEN_KEEPALIVE unsigned marvex_pad_buttons(unsigned digital, double left_x, double left_y, double right_x,
                                                 double right_y)
{
    marvex::PadReading pad;
    pad.dpad_up = (digital & 1u) != 0;
    pad.dpad_down = (digital & 2u) != 0;
    pad.dpad_left = (digital & 4u) != 0;
    pad.dpad_right = (digital & 8u) != 0;
    pad.south = (digital & 16u) != 0;
    pad.east = (digital & 32u) != 0;
    pad.start = (digital & 64u) != 0;
    pad.back = (digital & 128u) != 0;
    pad.left_x = left_x;
    pad.left_y = left_y;
    pad.right_x = right_x;
    pad.right_y = right_y;
    return bits_from_buttons(marvex::buttons_from_pad(pad));
}

EMSCRIPTEN_KEEPALIVE int marvex_save_state()
{
    return session().save_state() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* marvex_state_data()
{
    return session().state_bytes().data();
}
EMSCRIPTEN_KEEPALIVE int marvex_state_size()
{
    return static_cast<int>(session().state_bytes().size());
}
// `name` is the state file's name, for the error report.
EMSCRIPTEN_KEEPALIVE int marvex_load_state(const std::uint8_t* bytes, int size, const char* name)
{
    const std::span<const std::uint8_t> state(bytes, size > 0 ? static_cast<std::size_t>(size) : 0);
    return session().load_state(state, name) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* marvex_progress_line()
{
    return keep(session().progress_line());
}
EMSCRIPTEN_KEEPALIVE const char* marvex_done_line()
{
    return keep(session().done_line());
}
EMSCRIPTEN_KEEPALIVE const char* marvex_run_error()
{
    return keep(session().run_error());
}
EMSCRIPTEN_KEEPALIVE const char* marvex_error_text()
{
    return keep(session().error_text());
}

} // extern "C"
