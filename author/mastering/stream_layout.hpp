#pragma once
#include "author/audio/xa_encoder.hpp"
#include "author/mastering/sector.hpp"
#include "core/common/interactive_command.hpp"
#include "core/common/result.hpp"
#include "core/video/structure/payload_framing.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace marvex::author {

inline constexpr std::size_t kPictureDataPiece = kForm1Bytes - kPiecePrefixBytes; // 0xF1 sector: 2,047
inline constexpr std::size_t kPictureEndPrefix = kLastPiecePrefixBytes;          // 0xF2 end sector: marker and 34 zeros
inline constexpr std::size_t kPictureEndPiece = kForm1Bytes - kPictureEndPrefix; // 2,013
inline constexpr std::uint32_t kStreamStartLba = 16;                     // after the 16 sectors of the system area
inline constexpr std::uint32_t kDestinationAlignment = kSectorsPerFrame; // destinations address every 5th sector

// A picture takes at least one 0xF1 sector and the closing 0xF2 sector: a player ignores a closing
// sector that finds no piece collected before it.
inline constexpr std::size_t kMinPictureSectors = 2;

// Bytes of picture packet that `sectors` consecutive video sectors carry (the last one ends it).
std::size_t picture_capacity(std::size_t sectors);
// Video sectors a packet of `bytes` needs (at least two).
std::size_t picture_sectors(std::size_t bytes);

// Where the pictures and sound of one sequence go, relative to the sequence's first sector.
// Picture i owns the positions from floor(i * 75 / rate) up to the next picture's first; every
// `spacing`-th position, from the first, carries sound while sound lasts; what a picture does not
// fill is filler.
struct SequencePlan {
    std::size_t length = 0;              // sectors
    std::vector<std::size_t> slot_start; // first position of each picture's slot
    std::vector<std::size_t> budget;     // packet bytes each picture may take
    std::size_t audio_sectors = 0;
    int spacing = 8;
};

Result<SequencePlan, std::string> plan_sequence(std::size_t pictures, double rate, std::size_t audio_sectors,
                                                int spacing, std::size_t minimum_length);

// Sectors of a disc being laid out. Commands name their destinations by label; `master` resolves
// them once every label has its address.
class StreamBuilder {
public:
    StreamBuilder();

    std::uint32_t next_lba() const { return kStreamStartLba + static_cast<std::uint32_t>(m_sectors.size()); }

    // Pads with filler to the next address a command can name and binds `name` there.
    Result<void, std::string> add_label(const std::string& name);
    // Places one sequence as `plan` says.
    void add_sequence(const SequencePlan& plan, const std::vector<std::vector<std::uint8_t>>& packets,
                      const std::vector<XaPayload>& audio, XaFormat format);
    void add_command(CommandCode code, const std::array<std::optional<std::string>, kDestinationCount>& labels);

    // Resolves labels and returns every raw sector of the disc image from LBA 0, ending with the
    // end-of-file sector.
    Result<std::vector<RawSector>, std::string> master() const;

    std::optional<std::uint32_t> label_lba(const std::string& name) const;

private:
    struct Pending {
        Subheader subheader;
        std::vector<std::uint8_t> payload;
        std::optional<std::array<std::optional<std::string>, kDestinationCount>> destinations;
    };
    void add_filler();
    void add_picture(const std::vector<std::uint8_t>& packet, std::size_t& position, const SequencePlan& plan,
                     std::size_t slot_end, const std::vector<XaPayload>& audio, XaFormat format);

    std::vector<Pending> m_sectors;
    std::vector<std::pair<std::string, std::uint32_t>> m_labels;
};

// The three destination bytes m, s, f for an LBA (`lba_to_msf`).
std::array<std::uint8_t, 3> encode_destination(std::uint32_t lba);

} // namespace marvex::author
