#pragma once
#include "core/audio/xa_decoder.hpp"
#include "core/common/result.hpp"
#include "core/content/content_error.hpp"
#include "core/content/disc_image.hpp"
#include "core/player/buttons.hpp"
#include "core/player/command_interpreter.hpp"
#include "core/player/lookahead_reader.hpp"
#include "core/player/player_state.hpp"
#include "core/player/sector_stream.hpp"
#include "core/player/snapshot/snapshot_format.hpp"
#include "core/video/frame.hpp"
#include "core/video/video_decoder.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marvex {

enum class StopReason : std::uint8_t {
    Ok,
    EndOfDisc,
    NoStream,
};

// "Ok", "EndOfDisc", "NoStream".
std::string_view to_string(StopReason reason);

// The high-level disc player: it composes the sector stream, the routing of each sector, the
// command interpreter and the decoders. One `step_frame` call is one host frame; it has no clock.
class Player {
public:
    Player(); // no disc, black frame buffer, everything zero

    // Loads a disc. On failure the player is left exactly as it was; on success everything but
    // the held buttons is reset.
    Result<void, ContentError> load_disc(const std::filesystem::path& path);
    // The same with an image already in memory (tests, fuzzing).
    void load_image(DiscImage image);
    // Puts the loaded disc back to its start, exactly as loading it again would (the held buttons
    // stay, as they do across a load), without reading or copying the image.
    void restart();

    void set_buttons(ButtonSet now);
    StopReason step_frame();
    // "frames={} failed={} video_sec={} audio_sec={} interactive={} waiting={} fb_crc={:08x}"
    std::string stats_line() const;

    // Routes one sector as a reading step does: the decoders and the counters take it, and a
    // command sector runs its command. Anything but `Continue` means the step reads no further.
    CommandOutcome route_sector(const SectorPacket& packet);

    const FrameBuffer& frame_buffer() const { return m_fb; }
    std::uint64_t frames() const { return m_counters.frames; }
    std::uint64_t failed_pictures() const { return m_video.failed_pictures(); }
    std::uint64_t video_sec() const { return m_counters.video_sec; }
    std::uint64_t audio_sec() const { return m_counters.audio_sec; }
    std::uint64_t interactive() const { return m_counters.interactive; }
    std::uint64_t host_frames() const { return m_counters.host_frames; }
    std::uint32_t track_index() const { return m_stream.state().track_index; }
    std::uint32_t read_lba() const { return m_stream.state().read_lba; }
    bool end_reached() const { return m_stream.state().end_reached; }
    bool waiting() const { return m_commands.waiting(); }
    // Pictures decoded but not shown yet.
    std::size_t queued_frames() const { return m_video.frame_queue().size(); }
    const std::vector<std::int16_t>& audio_samples() const { return m_audio_samples; }

    // 16-bit values decoded since the disc started, those taken and those not taken yet.
    std::uint64_t audio_samples_decoded() const { return m_counters.audio_samples; }

    // The whole state as a snapshot (bytes in memory; see snapshot/snapshot_format.hpp). The disc itself is
    // not in it, only its identity.
    std::vector<std::uint8_t> save_state() const;
    // Takes a snapshot of the loaded disc. A refused one leaves the player exactly as it was.
    Result<void, SnapshotError> restore_state(std::span<const std::uint8_t> bytes);
    // What a snapshot records to recognise the loaded disc; none before a disc is loaded.
    const std::optional<DiscIdentity>& disc_identity() const { return m_disc_identity; }

    // Moves the decoded audio out (stereo interleaved, 44,100 Hz), leaving the buffer empty.
    std::vector<std::int16_t> take_audio_samples();

    // Whether pictures are decoded ahead on a second thread (on by default where the machine has
    // two hardware threads; see core/video/decode_worker.hpp). Either way the same pictures show.
    bool decodes_ahead() const { return m_video.ahead().enabled(); }
    void set_decode_ahead(bool on) { m_video.ahead().set_enabled(on); }

    const SectorStream& stream() const { return m_stream; }
    const CommandInterpreter& commands() const { return m_commands; }
    const VideoDecoder& video() const { return m_video; }

private:
    void reset_playback();
    void read_and_route(std::uint32_t count);
    void present_oldest_frame();
    void present_newest_frame();
    CommandTarget command_target() { return CommandTarget{m_stream, m_video, m_step.held}; }

    SectorStream m_stream;
    std::optional<DiscIdentity> m_disc_identity; // none before a disc is loaded
    CommandInterpreter m_commands;

    FrameBuffer m_fb;
    VideoDecoder m_video;
    LookaheadReader m_lookahead;
    std::vector<std::int16_t> m_audio_samples;
    AdpcmHistory m_adpcm_history;

    StepState m_step;
    PlayerCounters m_counters;
};

} // namespace marvex
