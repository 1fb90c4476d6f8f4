/*
 * Plays a disc one host frame at a time. A step that is not waiting for a choice reads two or
 * three sectors and hands each to the sound decoder, the video decoder or the command interpreter,
 * then shows the oldest queued picture. The stream, the interpreter and the decoders keep their
 * own state; the step state and the counters tie them together here. Loading, restarting and
 * restoring replace all of that at once, so no part runs on from the earlier position. Buttons
 * have to be set before the step that should see them.
 */
#include "core/player/player.hpp"

#include "core/common/crc32.hpp"
#include "core/content/loader.hpp"
#include "core/player/routing.hpp"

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
    // Reached for a value that is none of the enumerators.
    return "";
}

Player::Player() = default;

Result<void, ContentError> Player::load_disc(const std::filesystem::path& path)
{
    // The image is built apart from the player, so a failed load returns before any member has
    // changed.
    auto image = load_disc_image(path);
    if (!image) {
        return fail(std::move(image.error()));
    }
    load_image(std::move(*image));
    return {};
}

void Player::load_image(DiscImage image)
{
    // The identity has to be taken first: the next line moves the image away.
    m_disc_identity = identify_disc(image);
    m_stream.load(std::move(image));
    reset_playback();
}

void Player::restart()
{
    reset_playback();
}

// Everything a fresh disc starts from; `held` stays so that a button held across a load is not
// seen as a new press.
void Player::reset_playback()
{
    // This puts back the read position alone; the stream keeps its image and its track layout,
    // which is why `restart` needs no reload.
    m_stream.restore(StreamState{});
    m_commands.restore(CommandState{});

    m_fb = FrameBuffer{};
    m_video = VideoDecoder{};
    m_lookahead.forget();
    m_audio_samples = {};
    m_adpcm_history = AdpcmHistory{};

    m_step = StepState{.read_toggle = false, .held = m_step.held, .pressed = ButtonSet{}};
    m_counters = PlayerCounters{};
}

void Player::set_buttons(ButtonSet now)
{
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        // A press is a change from up to down since the previous call: with A held before and A
        // and B now, only B is pressed. A second call with the same set clears the presses, so
        // call this once per step.
        m_step.pressed.held[i] = now.held[i] && !m_step.held.held[i];
    }
    m_step.held = now;
}

StopReason Player::step_frame()
{
    if (m_commands.waiting()) {
        // While the choice stays open, no sector is read and the 2/3 alternation stands still, but
        // the host frame counts and the press is used up.
        if (m_commands.wait_for_choice(command_target()) == CommandOutcome::Waiting) {
            m_step.pressed = ButtonSet{};
            ++m_counters.host_frames;
            return StopReason::Ok;
        }
        // The choice ended with a jump: this step goes on reading from the destination.
    } else if (m_step.pressed.any()) {
        // The press is noted before any sector is read, so it comes ahead of the commands in this
        // step.
        m_commands.note_press();
    }

    // Steps read 2, 3, 2, 3 sectors, five for every two frames; at 60 steps a second that is 150
    // sectors a second, CD double speed.
    const std::uint32_t count = m_step.read_toggle ? 3 : 2;
    m_step.read_toggle = !m_step.read_toggle;
    if (!m_stream.has_stream()) {
        return StopReason::NoStream;
    }

    read_and_route(count);
    present_oldest_frame();
    // Looking ahead comes last, when commands have already moved the position and the shown
    // picture has left the queue.
    m_lookahead.follow(m_stream, m_video);

    // A press lasts for one step; `held` carries on.
    m_step.pressed = ButtonSet{};
    ++m_counters.host_frames;
    // Pictures still queued at the end go on showing, one per further step.
    return m_stream.state().end_reached ? StopReason::EndOfDisc : StopReason::Ok;
}

// All sectors of a step are read before any is routed; once a command moves the read position
// or arms a choice, the sectors read after it are dropped.
void Player::read_and_route(std::uint32_t count)
{
    // Say sectors 10, 11 and 12 are read and 11 jumps to 500: the position was already 13 when the
    // jump replaced it, so 12 is not routed and the next step starts at 500.
    ReadBatch batch{};
    const std::size_t read = m_stream.read(count, batch);
    for (std::size_t i = 0; i < read; ++i) {
        const auto packet = m_stream.packet(batch[i]);
        if (packet && route_sector(*packet) != CommandOutcome::Continue) {
            return;
        }
    }
}

CommandOutcome Player::route_sector(const SectorPacket& packet)
{
    // The end is marked before the sector's command runs, because a jump clears the mark. Marked
    // afterwards, a last sector that jumps would still report the end of the disc.
    if (ends_stream(packet)) {
        m_stream.mark_end_reached();
    }
    const SectorClass sector_class = classify_sector(packet);
    switch (sector_class) {
    case SectorClass::Audio:
        ++m_counters.audio_sec;
        // A payload too short for the sound data still counts as an audio sector, but leaves the
        // samples and the decoder history alone.
        if (packet.payload.size() >= kXaSoundBytes) {
            // Samples not yet taken may be in the buffer, so the growth is counted: from 1,000
            // values to 5,032 adds 4,032.
            const std::size_t before = m_audio_samples.size();
            decode_xa_sector(packet.payload, packet.coding, m_adpcm_history, m_audio_samples);
            m_counters.audio_samples += m_audio_samples.size() - before;
        }
        return CommandOutcome::Continue;
    case SectorClass::PictureData:
        ++m_counters.video_sec;
        break;
    case SectorClass::Command:
        ++m_counters.interactive;
        break;
    case SectorClass::PictureEnd:
    case SectorClass::VideoReset:
    case SectorClass::Dropped:
        break;
    }
    // A command sector also ends a picture. It goes to the decoder first so that its own picture
    // can be the newest in the queue when the command shows it.
    if (const auto kind = video_sector_kind(sector_class)) {
        m_video.push_video_sector(*kind, packet.payload);
    }
    if (sector_class == SectorClass::Command) {
        present_newest_frame();
        return m_commands.execute(packet, command_target());
    }
    return CommandOutcome::Continue;
}

// A command sector shows the picture decoded last at once; older queued pictures are skipped.
void Player::present_newest_frame()
{
    FrameQueue& queue = m_video.frame_queue();
    if (queue.empty()) {
        return;
    }
    // Taking the pointer out keeps the picture alive once the queue is cleared.
    const SharedFrame newest = std::move(queue.back());
    queue.clear();
    blit_frame(m_fb, *newest);
    // Skipped pictures are not counted as shown.
    ++m_counters.frames;
}

void Player::present_oldest_frame()
{
    FrameQueue& queue = m_video.frame_queue();
    if (queue.empty()) {
        return;
    }
    blit_frame(m_fb, *queue.front());
    queue.pop_front();
    ++m_counters.frames;
}

std::string Player::stats_line() const
{
    // The checksum covers every pixel as four little-endian bytes (blue, green, red, zero).
    std::uint32_t crc = 0;
    if constexpr (std::endian::native == std::endian::little) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_fb.pixels.data());
        crc = crc32(std::span(bytes, m_fb.pixels.size() * sizeof(std::uint32_t)));
    } else {
        // Feeding each pixel's bytes in turn gives the same sum as one pass over little-endian
        // memory: 0x00112233 goes in as 33 22 11 00.
        for (const std::uint32_t pixel : m_fb.pixels) {
            const std::array<std::uint8_t, 4> bytes{
                static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 8),
                static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 24)};
            crc = crc32(bytes, crc);
        }
    }
    return fmt::format("frames={} failed={} video_sec={} audio_sec={} interactive={} waiting={} fb_crc={:08x}",
                       m_counters.frames, m_video.failed_pictures(), m_counters.video_sec, m_counters.audio_sec,
                       m_counters.interactive, m_commands.waiting(), crc);
}

std::vector<std::uint8_t> Player::save_state() const
{
    // Without a disc the state carries a default identity.
    PlayerState state{.disc = m_disc_identity.value_or(DiscIdentity{}),
                      .stream = m_stream.state(),
                      .commands = m_commands.state(),
                      .step = m_step,
                      .counters = m_counters,
                      .video = m_video.state(),
                      .fb = m_fb,
                      .adpcm = m_adpcm_history,
                      .audio_samples = m_audio_samples};
    return encode_snapshot(state);
}

Result<void, SnapshotError> Player::restore_state(std::span<const std::uint8_t> bytes)
{
    if (!m_disc_identity) {
        return fail(SnapshotError::of(SnapshotError::Kind::NoDisc));
    }
    // Decoding fills a separate state and checks the disc, so a refusal returns with the player
    // untouched.
    auto state = decode_snapshot(bytes, *m_disc_identity);
    if (!state) {
        return fail(std::move(state.error()));
    }
    // Nothing below can fail: the player takes the state whole.
    m_stream.restore(state->stream);
    m_commands.restore(state->commands);
    m_step = state->step;
    m_counters = state->counters;
    m_video.restore(std::move(state->video));
    m_lookahead.forget();
    m_fb = std::move(state->fb);
    m_adpcm_history = state->adpcm;
    m_audio_samples = std::move(state->audio_samples);
    return {};
}

std::vector<std::int16_t> Player::take_audio_samples()
{
    // The swap leaves the member empty for certain, which a move alone does not promise in
    // general.
    std::vector<std::int16_t> taken;
    taken.swap(m_audio_samples);
    return taken;
}

} // namespace marvex
