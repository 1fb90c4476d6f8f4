#pragma once
#include "core/audio/xa_decoder.hpp"
#include "core/common/result.hpp"
#include "core/content/content_error.hpp"
#include "core/content/disc_image.hpp"
#include "core/player/buttons.hpp"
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

// A destination of an interactive command; an invalid one keeps its decoded LBA but is never used.
struct Destination {
    bool valid = false;
    LBA lba = 0;
};

// One routed sector: payload bytes, LBA and the four CD-ROM XA subheader bytes.
struct SectorPacket {
    std::span<const std::uint8_t> payload; // borrowed from the disc image for the routing call
    LBA lba = 0;
    std::uint8_t file = 0;
    std::uint8_t channel = 0;
    std::uint8_t submode = 0;
    std::uint8_t coding = 0;
};

// The high-level disc player. One `step_frame` call is one host frame; it has no clock.
class Player {
public:
    Player(); // no disc, black frame buffer, everything zero

    // Loads a disc. On failure the player is left exactly as it was; on success everything but
    // the held buttons is reset.
    Result<void, ContentError> load_disc(const std::filesystem::path& path);
    // The same with an image already in memory (tests, fuzzing).
    void load_image(DiscImage image);

    void set_buttons(ButtonSet now);
    StopReason step_frame();
    // "frames={} failed={} video_sec={} audio_sec={} interactive={} waiting={} fb_crc={:08x}"
    std::string stats_line() const;

    const FrameBuffer& frame_buffer() const { return m_fb; }
    std::uint64_t frames() const { return m_frames; }
    std::uint64_t failed_pictures() const { return m_video.failed_pictures(); }
    std::uint64_t video_sec() const { return m_video_sec; }
    std::uint64_t audio_sec() const { return m_audio_sec; }
    std::uint64_t interactive() const { return m_interactive; }
    std::uint64_t host_frames() const { return m_host_frames; }
    std::uint32_t track_index() const { return m_track_index; }
    std::uint32_t read_lba() const { return m_read_lba; }
    bool end_reached() const { return m_end_reached; }
    bool waiting() const { return m_pending_choice.has_value(); }
    const std::vector<std::int16_t>& audio_samples() const { return m_audio_samples; }

    // Moves the decoded audio out (stereo interleaved, 44,100 Hz), leaving the buffer empty.
    std::vector<std::int16_t> take_audio_samples();

private:
    friend class PlayerProbe; // white-box access for the player's own tests

    // Where the stream of a CueTracks disc lies; worked out once when the disc is loaded, since
    // the image never changes.
    struct StreamTrack {
        std::size_t data_track = 0;     // index of the track whose bytes are read (first with the number)
        std::uint32_t sector_count = 0; // limit of `track_index`: the stream track's own count
        LBA start = 0;                  // LBA of the stream's sector 0
        std::uint32_t first_file1 = 0;  // index of the first sector with file number 1, 0 when none
    };
    static std::optional<StreamTrack> find_stream_track(const DiscImage& disc);

    void reset_playback();
    void present_oldest_frame();

    // Sector stream (reading and routing). A reading step takes at most 3 sectors.
    struct ReadSector {
        LBA lba = 0;
        std::optional<SectorView> bytes; // none when missing from the image
    };
    using ReadBatch = std::array<ReadSector, 3>;
    std::size_t read_sectors(std::uint32_t count, ReadBatch& batch);
    bool has_stream() const;
    std::optional<SectorView> stream_sector(std::uint32_t index) const;
    void read_and_route(std::uint32_t count);
    std::optional<SectorPacket> extract_packet(LBA lba, SectorView sector) const;
    bool route_sector(const SectorPacket& packet);
    void present_newest_frame();
    bool is_playable(LBA lba) const;
    void seek(LBA lba);
    void resume_after(LBA lba);
    LBA stream_start() const;

    // Interactive commands.
    using Destinations = std::array<Destination, 7>;
    Destination decode_destination(std::span<const std::uint8_t> payload, std::size_t index) const;
    bool execute_command(const SectorPacket& packet);
    bool execute_jump(LBA command_lba, Destination target);
    bool execute_choice(LBA command_lba, const Destinations& dest);
    bool execute_button_jump(LBA command_lba, const Destinations& dest);
    bool wait_for_choice();
    bool choice_timeout();
    bool jump_to(LBA lba);
    void reset_video();

    std::optional<DiscImage> m_disc;
    std::optional<StreamTrack> m_stream; // present for a CueTracks disc with tracks
    LBA m_read_lba = 0;
    std::uint32_t m_track_index = 0;
    bool m_read_toggle = false;
    bool m_end_reached = false;

    FrameBuffer m_fb;
    VideoDecoder m_video;
    std::vector<std::int16_t> m_audio_samples;
    AdpcmHistory m_adpcm_history;

    Destination m_timeout_destination;
    std::optional<std::array<Destination, 7>> m_pending_choice;
    std::uint32_t m_wait_frames = 0;
    bool m_loop_exit_requested = false;
    ButtonSet m_held;
    ButtonSet m_pressed;

    std::uint64_t m_frames = 0;
    std::uint64_t m_video_sec = 0;
    std::uint64_t m_audio_sec = 0;
    std::uint64_t m_interactive = 0;
    std::uint64_t m_host_frames = 0;
};

} // namespace marvex
