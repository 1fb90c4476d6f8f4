#include "core/player/player.hpp"

#include "core/common/crc32.hpp"
#include "core/content/loader.hpp"

#include <bit>
#include <fmt/format.h>

namespace marvex {

std::string_view to_string(StopReason reason)
{
    switch (reason) {
    case StopReason::Ok:
        return "Ok";
    case StopReason::EndOfDisc:
        return "EndOfDisc";
    case StopReason::NoStream:
        return "NoStream";
    }
    return "";
}

Player::Player() = default;

Result<void, ContentError> Player::load_disc(const std::filesystem::path& path)
{
    auto image = load_disc_image(path);
    if (!image) {
        return fail(std::move(image.error()));
    }
    load_image(std::move(*image));
    return {};
}

void Player::load_image(DiscImage image)
{
    m_stream = find_stream_track(image);
    m_disc = std::move(image);
    reset_playback();
}

// Everything a fresh disc starts from; `held` stays so that a button held across a load is not
// seen as a new press.
void Player::reset_playback()
{
    m_read_lba = 0;
    m_track_index = 0;
    m_read_toggle = false;
    m_end_reached = false;

    m_fb = FrameBuffer{};
    m_video = VideoDecoder{};
    m_audio_samples = {};
    m_adpcm_history = AdpcmHistory{};

    m_timeout_destination = Destination{};
    m_pending_choice.reset();
    m_wait_frames = 0;
    m_loop_exit_requested = false;
    m_pressed = ButtonSet{};

    m_frames = 0;
    m_video_sec = 0;
    m_audio_sec = 0;
    m_interactive = 0;
    m_host_frames = 0;
}

void Player::set_buttons(ButtonSet now)
{
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        m_pressed.held[i] = now.held[i] && !m_held.held[i];
    }
    m_held = now;
}

StopReason Player::step_frame()
{
    if (m_pending_choice) {
        m_loop_exit_requested = false;
        if (wait_for_choice()) {
            m_pressed = ButtonSet{};
            ++m_host_frames;
            return StopReason::Ok;
        }
        // The choice ended with a jump: this step goes on reading from the destination.
    } else if (m_pressed.any()) {
        m_loop_exit_requested = true;
    }

    const std::uint32_t count = m_read_toggle ? 3 : 2;
    m_read_toggle = !m_read_toggle;
    if (!has_stream()) {
        return StopReason::NoStream;
    }

    read_and_route(count);
    present_oldest_frame();

    m_pressed = ButtonSet{};
    ++m_host_frames;
    return m_end_reached ? StopReason::EndOfDisc : StopReason::Ok;
}

void Player::present_oldest_frame()
{
    FrameQueue& queue = m_video.frame_queue();
    if (queue.empty()) {
        return;
    }
    blit_frame(m_fb, queue.front());
    queue.pop_front();
    ++m_frames;
}

std::string Player::stats_line() const
{
    // The checksum covers every pixel as four little-endian bytes (blue, green, red, zero).
    std::uint32_t crc = 0;
    if constexpr (std::endian::native == std::endian::little) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_fb.pixels.data());
        crc = crc32(std::span(bytes, m_fb.pixels.size() * sizeof(std::uint32_t)));
    } else {
        for (const std::uint32_t pixel : m_fb.pixels) {
            const std::array<std::uint8_t, 4> bytes{
                static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 8),
                static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 24)};
            crc = crc32(bytes, crc);
        }
    }
    return fmt::format("frames={} failed={} video_sec={} audio_sec={} interactive={} waiting={} fb_crc={:08x}",
                       m_frames, m_video.failed_pictures(), m_video_sec, m_audio_sec, m_interactive,
                       m_pending_choice.has_value(), crc);
}

std::vector<std::int16_t> Player::take_audio_samples()
{
    std::vector<std::int16_t> taken;
    taken.swap(m_audio_samples);
    return taken;
}

} // namespace marvex
