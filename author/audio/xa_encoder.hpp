#pragma once
#include "author/audio/pcm.hpp"
#include "core/audio/xa_sound_group.hpp"
#include "core/common/xa_sector.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace marvex::author {

enum class XaChannels : std::uint8_t { Mono, Stereo };
enum class XaRate : std::uint8_t { Hz37800, Hz18900 };

struct XaFormat {
    XaChannels channels = XaChannels::Mono;
    XaRate rate = XaRate::Hz37800;
};

inline constexpr std::size_t kXaPayloadBytes = xa::kForm2Bytes; // a form 2 sector's user data

using XaPayload = std::array<std::uint8_t, kXaPayloadBytes>;

int channel_count(XaFormat format);
int sample_rate(XaFormat format);
// The subheader coding byte: bit 0 stereo, bit 2 half rate, 4-bit samples.
std::uint8_t coding_byte(XaFormat format);
// Sample frames one sector carries: 4,032 mono, 2,016 stereo.
std::size_t frames_per_sector(XaFormat format);
// One audio sector in every this many keeps the sound in real time at 75 sectors per second.
int sector_spacing(XaFormat format);

// The two most recent decoded samples of each channel, as the player's decoder keeps them.
using XaChannelHistory = ChannelHistory;
using XaHistory = std::array<XaChannelHistory, 2>;

// Encodes one sector from `pcm` (interleaved frames in the format's channel count, rate already
// matched; fewer frames than a sector holds are padded with silence). For every sound unit the
// filter and range with the least squared error are chosen (each filter tried at the ranges next
// to the one its residuals need) by running the decoder's arithmetic from `history`, which is
// updated as a decoder would update it. With `independent_start`, the
// first unit of each channel uses filter 0, so the sector decodes the same whatever history a
// player brings to it (the start of a jump target).
XaPayload encode_xa_sector(std::span<const std::int16_t> pcm, XaFormat format, XaHistory& history,
                           bool independent_start);

// Decodes one sector's sound at its own rate (no resampling), interleaved like the input, with
// the player's own decoder: used to measure the encoder.
std::vector<std::int16_t> decode_xa_payload(std::span<const std::uint8_t> payload, XaFormat format, XaHistory& history);

// Converts `audio` to the format's channel count and rate and encodes all of it.
std::vector<XaPayload> encode_xa(const PcmAudio& audio, XaFormat format);

} // namespace marvex::author
