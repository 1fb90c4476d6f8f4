/*
 * Turns one compressed hunk back into whole frames. `decode` sizes two scratch buffers from the
 * length of `out`, sends the input down the split or the FLAC path, and then interleaves sectors
 * and subcodes into `out`. Both paths fill the same two member buffers, which are reused from call
 * to call, so one decoder works on one hunk at a time. `out` is written only once both parts have
 * decoded; after a failure it is as the caller left it.
 */
#include "core/content/chd/chd_cd_codec.hpp"

#include "core/common/byte_order.hpp"
#include "core/common/sector_ecc.hpp"
#include "core/common/xa_sector.hpp"
#include "core/content/chd/chd_format.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace marvex::chd {

std::uint32_t cd_flac_block_size(std::size_t frames)
{
    // Four bytes make one stereo pair of samples: 8 frames give 8 * 2352 / 4 = 4704 pairs, halved
    // once to 2352.
    auto size = static_cast<std::uint32_t>(frames * kFrameSectorBytes / 4);
    while (size > kFrameSectorBytes) {
        size /= 2;
    }
    return size;
}

void restore_sector_ecc(RawSectorSpan sector)
{
    std::copy(xa::kSync.begin(), xa::kSync.end(), sector.begin());
    // Byte 15 lies behind the sync just written, so it is still the mode byte that was
    // decompressed.
    write_sector_ecc(sector, sector[15] == 2 ? SectorEccMode::Mode2 : SectorEccMode::Mode1);
}

Result<void, std::string> CdHunkDecoder::decode_split(std::uint32_t codec, std::span<const std::uint8_t> in,
                                                      std::size_t frames)
{
    // Rounded up: 8 frames need 1 bitmap byte, 9 need 2. The length takes 2 bytes up to 26 frames
    // (63,648 bytes) and 3 from 27 (66,096).
    const std::size_t bitmap_bytes = (frames + 7) / 8;
    const std::size_t length_bytes = frames * kFrameBytes < 65536 ? 2 : 3;
    if (in.size() < bitmap_bytes + length_bytes) {
        return fail(std::string("too short for its header"));
    }
    const std::size_t base_length = static_cast<std::size_t>(load_be(in.data() + bitmap_bytes, length_bytes));
    const std::span<const std::uint8_t> rest = in.subspan(bitmap_bytes + length_bytes);
    // The length comes from the file, and `first` and `subspan` below need it to be within `rest`.
    if (base_length > rest.size()) {
        return fail(fmt::format("its sectors' length {} runs past its {} bytes", base_length, in.size()));
    }
    const auto base = rest.first(base_length);
    const auto subcodes = rest.subspan(base_length);
    Result<void, std::string> sectors_done = codec == kCodecCdLzma   ? m_streams.unlzma(base, m_sectors)
                                             : codec == kCodecCdZstd ? m_streams.unzstd(base, m_sectors)
                                                                     : m_streams.inflate(base, m_sectors);
    if (!sectors_done) {
        return sectors_done;
    }
    Result<void, std::string> subcodes_done =
        codec == kCodecCdZstd ? m_streams.unzstd(subcodes, m_subcodes) : m_streams.inflate(subcodes, m_subcodes);
    if (!subcodes_done) {
        return subcodes_done;
    }
    // Parity is computed from the sector's contents, so this has to wait until the sectors are
    // decompressed.
    for (std::size_t frame = 0; frame < frames; ++frame) {
        if ((in[frame / 8] >> (frame % 8)) & 1) {
            restore_sector_ecc(RawSectorSpan(m_sectors.data() + frame * kFrameSectorBytes, kFrameSectorBytes));
        }
    }
    return {};
}

Result<void, std::string> CdHunkDecoder::decode_flac(std::span<const std::uint8_t> in, std::size_t frames)
{
    auto taken = m_flac.decode(in, m_sectors, cd_flac_block_size(frames));
    if (!taken) {
        return fail(std::move(taken.error()));
    }
    // No length is stored for the FLAC part; the count of bytes it took is what locates the
    // subcodes.
    return m_streams.inflate(in.subspan(*taken), m_subcodes);
}

Result<void, std::string> CdHunkDecoder::decode(std::uint32_t codec, std::span<const std::uint8_t> in,
                                                std::span<std::uint8_t> out)
{
    const std::size_t frames = out.size() / kFrameBytes;
    m_sectors.resize(frames * kFrameSectorBytes);
    m_subcodes.resize(frames * kFrameSubcodeBytes);
    Result<void, std::string> done = codec == kCodecCdFlac ? decode_flac(in, frames) : decode_split(codec, in, frames);
    if (!done) {
        return done;
    }
    // Frame 1, for example, takes its sector from byte 2352 and its subcode from byte 96 of the
    // scratch buffers, and lands at bytes 2448 and 4800 of `out`.
    for (std::size_t frame = 0; frame < frames; ++frame) {
        std::uint8_t* at = out.data() + frame * kFrameBytes;
        std::copy_n(m_sectors.data() + frame * kFrameSectorBytes, kFrameSectorBytes, at);
        std::copy_n(m_subcodes.data() + frame * kFrameSubcodeBytes, kFrameSubcodeBytes, at + kFrameSectorBytes);
    }
    return {};
}

} // namespace marvex::chd
