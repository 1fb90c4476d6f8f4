/*
 * Keeps the loaded image and the read position, and hides whether sectors come from a single
 * buffer or from a CUE track. Loading finds the stream track once; reading then yields raw sectors
 * with their LBAs, and a separate call cuts each into a packet that borrows the image's bytes.
 * Jumps use disc LBAs, which are turned into a track index for a CUE disc. Apart from the
 * questions that answer for an empty stream themselves, calls need a loaded disc.
 */
#include "core/player/sector_stream.hpp"

#include "core/common/log.hpp"
#include "core/common/xa_sector.hpp"

#include <algorithm>

namespace marvex {
namespace {

using namespace xa;

} // namespace

void SectorStream::load(DiscImage image)
{
    // The track is looked up before the image is moved away.
    m_stream = find_stream_track(image);
    m_disc = std::move(image);
    m_state = StreamState{};
}

std::optional<SectorStream::StreamTrack> SectorStream::find_stream_track(const DiscImage& disc)
{
    if (disc.kind() != ImageKind::CueTracks) {
        return std::nullopt;
    }
    const DiscTrack* stream = disc.stream_track();
    if (stream == nullptr) {
        return std::nullopt;
    }
    // The bytes come from the first track with this number, while the length below is the stream
    // track's own.
    const DiscTrack* data = disc.track_by_number(stream->number);
    if (data == nullptr) {
        return std::nullopt;
    }
    StreamTrack found;
    // An index is stored, not a pointer, so it holds after the image moves into the member.
    found.data_track = static_cast<std::size_t>(data - disc.tracks().data());
    found.sector_count = stream->sector_count;
    found.start = disc.track_start_lba(stream->number);
    // The image never changes, so the first file-1 sector is looked up once here rather than at
    // every reading step that starts from index 0.
    for (std::uint32_t i = 0; i < found.sector_count; ++i) {
        const auto sector = DiscImage::track_sector(*data, i);
        if (sector && (*sector)[kFileByte] == 1) {
            found.first_file1 = i;
            break;
        }
    }
    return found;
}

bool SectorStream::has_stream() const
{
    if (!m_disc) {
        return false;
    }
    // `is_cue` dereferences the disc, hence the test for a disc above.
    return !is_cue() || m_stream.has_value();
}

std::size_t SectorStream::read(std::uint32_t count, ReadBatch& batch)
{
    return read_from(m_state, count, batch);
}

std::size_t SectorStream::read_from(StreamState& state, std::uint32_t count, ReadBatch& batch) const
{
    std::size_t read = 0;
    const bool cue = is_cue();
    // Index 0 stands for the start of the stream, so reading skips ahead to the first file-1
    // sector, also after a jump to the track's first LBA.
    if (cue && state.track_index == 0) {
        state.track_index = m_stream->first_file1;
    }
    for (std::uint32_t n = 0; n < count && read < batch.size(); ++n) {
        if (cue) {
            if (state.track_index >= m_stream->sector_count) {
                // The end shows only when a read goes past it: with 10 sectors and the position at
                // 8, reading 2 leaves the flag clear, and the next read returns 0 and sets it.
                state.end_reached = true;
                break;
            }
            const DiscTrack& track = m_disc->tracks()[m_stream->data_track];
            batch[read++] = {m_stream->start + state.track_index, DiscImage::track_sector(track, state.track_index)};
            ++state.track_index;
        } else {
            if (state.read_lba >= m_disc->sector_count()) {
                state.end_reached = true;
                break;
            }
            // A sector missing from the buffer still moves the position; routing skips it.
            batch[read++] = {state.read_lba, m_disc->sector(state.read_lba)};
            ++state.read_lba;
        }
    }
    return read;
}

std::uint32_t SectorStream::linear_position(const StreamState& state) const
{
    return m_disc && is_cue() ? state.track_index : state.read_lba;
}

std::optional<SectorPacket> SectorStream::packet(const ReadSector& read) const
{
    if (!read.bytes) {
        return std::nullopt;
    }
    const SectorView sector = *read.bytes;
    SectorPacket packet;
    packet.lba = read.lba;
    // A 2,048-byte sector has no subheader, so file, channel, submode and coding stay 0.
    if (m_disc->kind() == ImageKind::Iso2048) {
        packet.payload = sector.first(std::min(sector.size(), kForm1Bytes));
        return packet;
    }
    if (sector.size() < xa::kSectorBytes) {
        return std::nullopt;
    }
    packet.file = sector[kFileByte];
    packet.channel = sector[kChannelByte];
    packet.submode = sector[kSubmodeByte];
    packet.coding = sector[kCodingByte];
    const bool form2 = (packet.submode & kSubmodeForm2) != 0;
    if (is_cue()) {
        packet.payload = sector.subspan(kUserData, form2 ? kForm2Bytes : kForm1Bytes);
        return packet;
    }
    const std::uint8_t mode = sector[kModeByte];
    // Mode 1 sectors have no subheader: their user data starts earlier, and the bit taken for Form
    // 2 is really data, so the mode is tested first.
    if (mode == 1 || !form2) {
        packet.payload = sector.subspan(mode == 1 ? kMode1UserData : kUserData, kForm1Bytes);
    } else {
        packet.payload = sector.subspan(kUserData, kForm2Bytes);
    }
    return packet;
}

bool SectorStream::playable(LBA lba) const
{
    if (!has_stream()) {
        return false;
    }
    if (!is_cue()) {
        return lba < m_disc->sector_count();
    }
    // The first comparison keeps the unsigned subtraction from wrapping. With start 1,000 and 50
    // sectors, 1,049 is playable and 1,050 is not.
    return lba >= m_stream->start && lba - m_stream->start < m_stream->sector_count;
}

std::optional<SectorStream::Extent> SectorStream::extent() const
{
    if (!has_stream()) {
        return std::nullopt;
    }
    if (!is_cue()) {
        return Extent{0, m_disc->sector_count()};
    }
    return Extent{m_stream->start, m_stream->sector_count};
}

bool SectorStream::jump(LBA lba)
{
    if (!has_stream()) {
        return false;
    }
    if (!playable(lba)) {
        if (is_cue()) {
            player_log()->warn("F2 destination outside stream track: LBA {}", lba);
        } else {
            player_log()->warn("F2 destination outside disc: LBA {}", lba);
        }
        return false;
    }
    if (is_cue()) {
        // The track index counts from the stream's start: LBA 1,020 with start 1,000 becomes 20.
        m_state.track_index = lba - m_stream->start;
    } else {
        m_state.read_lba = lba;
    }
    // Without this a jump from the last sector would go on reporting the end.
    m_state.end_reached = false;
    return true;
}

void SectorStream::resume_after(LBA lba)
{
    if (!has_stream()) {
        return;
    }
    if (is_cue()) {
        // An LBA before the stream counts as its first sector, which makes the index 1; with start
        // 1,000, LBA 1,005 gives 6.
        const std::uint32_t index = lba >= m_stream->start ? lba - m_stream->start : 0;
        m_state.track_index = index + 1;
    } else {
        m_state.read_lba = lba + 1;
    }
}

} // namespace marvex
