#pragma once
#include "core/video/video_decoder.hpp"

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

} // namespace marvex::test
