// Plays a disc image made from the fuzzer's bytes for a few hundred host frames with buttons the
// fuzzer chooses. Input layout: byte 0 picks the image form, bytes 1-32 are the button schedule
// (one ButtonSet per step, repeated), the rest is the image.
#include "core/common/log.hpp"
#include "core/content/disc_image.hpp"
#include "core/player/player.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <spdlog/sinks/null_sink.h>

namespace {

constexpr std::size_t kScheduleBytes = 32;
constexpr int kSteps = 400;

// Form 0: the bytes as they are (raw, ISO or refused by size). Form 1: padded with zeros to whole
// raw sectors. Form 2: two CUE tracks, the bytes split in the middle, each padded to whole sectors.
std::optional<marvex::DiscImage> build_image(std::uint8_t form, std::span<const std::uint8_t> bytes)
{
    const auto padded = [](std::span<const std::uint8_t> part) {
        std::vector<std::uint8_t> v(part.begin(), part.end());
        v.resize((v.size() + marvex::xa::kSectorBytes - 1) / marvex::xa::kSectorBytes * marvex::xa::kSectorBytes, 0);
        return v;
    };
    switch (form % 3) {
    case 0: {
        auto image = marvex::image_from_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        return image ? std::optional(std::move(*image)) : std::nullopt;
    }
    case 1: {
        auto image = marvex::image_from_bytes(padded(bytes));
        return image ? std::optional(std::move(*image)) : std::nullopt;
    }
    default: {
        const std::size_t half = bytes.size() / 2;
        std::vector<marvex::DiscTrack> tracks;
        for (const auto& [part, number] :
             {std::pair{bytes.first(half), static_cast<std::uint8_t>((form >> 2) & 3)},
              std::pair{bytes.subspan(half), static_cast<std::uint8_t>((form >> 4) & 3)}}) {
            auto track = marvex::make_track(padded(part), number);
            if (track) {
                tracks.push_back(std::move(*track));
            }
        }
        auto image = marvex::image_from_tracks(std::move(tracks));
        return image ? std::optional(std::move(*image)) : std::nullopt;
    }
    }
}

} // namespace

// The player's warnings are still formatted, but go nowhere: printing them would dominate the run.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    auto log = marvex::player_log();
    log->sinks().clear();
    log->sinks().push_back(std::make_shared<spdlog::sinks::null_sink_mt>());
    log->set_level(spdlog::level::trace);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 + kScheduleBytes) {
        return 0;
    }
    const std::span<const std::uint8_t> input(data, size);
    const auto schedule = input.subspan(1, kScheduleBytes);
    auto image = build_image(input[0], input.subspan(1 + kScheduleBytes));
    if (!image) {
        return 0;
    }
    marvex::Player player;
    player.load_image(std::move(*image));
    for (int step = 0; step < kSteps; ++step) {
        const std::uint8_t bits = schedule[static_cast<std::size_t>(step) % kScheduleBytes];
        marvex::ButtonSet buttons;
        for (std::size_t b = 0; b < marvex::kButtonCount; ++b) {
            buttons.held[b] = ((bits >> b) & 1) != 0;
        }
        player.set_buttons(buttons);
        if (player.step_frame() == marvex::StopReason::NoStream) {
            break;
        }
        (void)player.take_audio_samples();
    }
    (void)player.stats_line();
    return 0;
}
