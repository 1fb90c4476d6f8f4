#pragma once
#include "core/video/video_decoder.hpp"
#include "tests/support/disc_builder.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace marvex::test {

struct VideoSector {
    VideoSectorKind kind;
    std::vector<std::uint8_t> payload;
};

// The picture sectors of a raw image of 2352-byte Mode 2 sectors, in disc order, from the first
// sector whose file number is 1: data sectors on channel 0 whose payload starts with 0xF1
// (`Continue`), or with 0xF2 and submode bit 0 clear (`End`).
std::vector<VideoSector> video_sectors_of_disc(std::span<const std::uint8_t> image);

// The picture packets those sectors assemble, each as the decoder collects it.
std::vector<std::vector<std::uint8_t>> picture_packets_of_disc(std::span<const std::uint8_t> image);

// A disc whose pictures come faster than a player shows them, then one picture packet that
// outgrows kMaxPacketBytes: `pictures` different pictures of two sectors each (a host frame reads
// two or three sectors and shows one picture), so the decoded-picture queue fills up, then
// continuation sectors until the packet has overflowed for a while, its end sector and `tail` blank sectors.
std::vector<SectorSpec> fast_pictures_disc(std::size_t pictures, std::size_t tail);

} // namespace marvex::test
