#pragma once
// The CD codecs: a hunk of whole 2,448-byte frames, its 2,352-byte sectors compressed apart from its
// 96-byte subcodes.
//
// cdlz, cdzl and cdzs start with a bitmap of one bit per frame (bit f % 8 of byte f / 8): where it is
// set, the writer found the sector's sync and P/Q parity right and removed them, and the reader puts
// them back. Then the length of the compressed sectors (2 bytes, 3 for hunks of 64 KiB or more), the
// sectors (LZMA, deflate or zstd) and the subcodes (deflate, or zstd for cdzs). cdfl holds the sectors
// as FLAC frames (a block of 2,352 samples a sector when the hunk has 8 frames) and then the subcodes
// as deflate, starting where the FLAC frames end.
#include "core/common/result.hpp"
#include "core/common/sector_ecc.hpp"
#include "core/content/chd/chd_flac.hpp"
#include "core/content/chd/chd_streams.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace marvex::chd {

class CdHunkDecoder {
public:
    // Fills `out` (a whole number of frames) from the hunk `in`, compressed by the CD codec `codec`.
    Result<void, std::string> decode(std::uint32_t codec, std::span<const std::uint8_t> in,
                                     std::span<std::uint8_t> out);

private:
    Result<void, std::string> decode_split(std::uint32_t codec, std::span<const std::uint8_t> in, std::size_t frames);
    Result<void, std::string> decode_flac(std::span<const std::uint8_t> in, std::size_t frames);

    StreamDecoders m_streams;
    FlacFrames m_flac;
    std::vector<std::uint8_t> m_sectors;  // the hunk's sectors, one after the other
    std::vector<std::uint8_t> m_subcodes; // and its subcodes
};

// The FLAC block size of a hunk of `frames` frames: a quarter of its sector bytes, halved until at most
// one sector.
std::uint32_t cd_flac_block_size(std::size_t frames);

// Puts back the sync and the P/Q parity that a writer removed from a sector: for a Mode 2 sector (byte
// 15) the parity is computed with the header counted as zero, as Mode 2 form 1 defines it and as chdman
// checked it before removing it; for any other, over the header as stored (Mode 1).
void restore_sector_ecc(RawSectorSpan sector);

} // namespace marvex::chd
