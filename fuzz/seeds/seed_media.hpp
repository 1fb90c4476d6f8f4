#pragma once
// Pictures, sound and sectors for the seed corpora, made by the author tool's encoders and the test
// suite's builders.
#include "core/common/interactive_command.hpp"
#include "tests/support/disc_builder.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace marvex::fuzz {

// One corpus file: its name and its bytes.
struct Seed {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Small CHD images, one per codec (and uncompressed), with copies, of three tracks (chd_seeds.cpp).
std::vector<Seed> chd_seeds();

// Picture packets of several densities: hand-coded (flat, DC steps, sparse AC, escapes) and the
// author tool's encoding of a demo picture, coarse and fine.
std::vector<Seed> picture_packets();

// One XA sound sector's payload (2,324 bytes) of the kind `coding` names, encoded from test sound.
std::vector<std::uint8_t> xa_sound(std::uint8_t coding);

// The 0xF1 data sectors and the 0xF2 end sector that carry `packet`.
std::vector<test::SectorSpec> picture_sectors(std::span<const std::uint8_t> packet);

std::uint8_t command_code(CommandCode code);

} // namespace marvex::fuzz
