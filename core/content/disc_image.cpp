/*
 * Builds disc images from loaded bytes and finds sectors and tracks in them. An image takes one of
 * two forms: image_from_bytes fills a single buffer whose sector size follows from its length, and
 * image_from_tracks stores a list of tracks made of raw sectors. sector() serves the first form,
 * while the track lookups go through the list of the second.
 */
#include "core/content/disc_image.hpp"

namespace marvex {

std::optional<SectorView> DiscImage::sector(LBA lba) const
{
    // An image made of tracks has no single buffer; its sectors are read with track_sector.
    if (!m_data) {
        return std::nullopt;
    }
    const std::size_t size = m_data->raw_sectors ? xa::kSectorBytes : xa::kForm1Bytes;
    // 64-bit offsets: lba < 2^32 and size <= 2352, so (lba + 1) * size stays far below 2^64.
    const std::uint64_t end = (static_cast<std::uint64_t>(lba) + 1) * size;
    // Comparing the sector's end also refuses one that is only partly there. With 2048-byte
    // sectors, LBA 16 ends at 17 x 2048 = 34,816 and starts at 32,768.
    if (m_data->bytes.size() < end) {
        return std::nullopt;
    }
    return SectorView(m_data->bytes).subspan(static_cast<std::size_t>(end - size), size);
}

const DiscTrack* DiscImage::stream_track() const
{
    // Stays null when the image has no tracks, so callers must check the result.
    const DiscTrack* best = nullptr;
    for (const DiscTrack& track : m_tracks) {
        // ">=" so that the last of equally long tracks wins.
        if (best == nullptr || track.data.size() >= best->data.size()) {
            best = &track;
        }
    }
    return best;
}

const DiscTrack* DiscImage::track_by_number(std::uint8_t number) const
{
    for (const DiscTrack& track : m_tracks) {
        if (track.number == number) {
            return &track;
        }
    }
    return nullptr;
}

LBA DiscImage::track_start_lba(std::uint8_t number) const
{
    // A loaded sheet holds at most 2 GiB of tracks (under 2^20 sectors), so the 32-bit sum cannot wrap.
    LBA start = 0;
    for (const DiscTrack& track : m_tracks) {
        if (track.number == number) {
            break;
        }
        // Adds up the tracks listed before the wanted one: after tracks of 1000 and 500 sectors,
        // the third starts at 1500. A number that no track has gives the sum of all.
        start += track.sector_count;
    }
    return start;
}

std::optional<SectorView> DiscImage::track_sector(const DiscTrack& track, std::uint32_t index)
{
    // Widened to 64 bits before the addition, so the highest index cannot wrap to 0.
    const std::uint64_t end = (static_cast<std::uint64_t>(index) + 1) * xa::kSectorBytes;
    if (track.data.size() < end) {
        return std::nullopt;
    }
    return SectorView(track.data).subspan(static_cast<std::size_t>(end - xa::kSectorBytes), xa::kSectorBytes);
}

Result<DiscImage, ContentError> image_from_bytes(ImageBytes bytes)
{
    return image_from_bytes(std::move(bytes), std::string());
}

Result<DiscImage, ContentError> image_from_bytes(ImageBytes bytes, std::string name)
{
    const std::uint64_t length = bytes.size();
    // Must come before the size tests, since 0 is a multiple of any sector size.
    if (length == 0) {
        return fail(ContentError::empty());
    }
    bool raw = false;
    std::uint64_t sectors = 0;
    // Raw is tried first and wins when both sizes divide the length: 301,056 bytes count as 128
    // raw sectors, not as 147 of 2048 bytes.
    if (length % xa::kSectorBytes == 0) {
        raw = true;
        sectors = length / xa::kSectorBytes;
    } else if (length % xa::kForm1Bytes == 0) {
        sectors = length / xa::kForm1Bytes;
    } else {
        return fail(ContentError::bad_disc_size(length));
    }
    if (sectors > UINT32_MAX) {
        // Beyond what a 32-bit sector address can reach.
        return fail(ContentError::bad_disc_size(length));
    }
    DiscImage image;
    image.m_kind = raw ? ImageKind::Raw2352 : ImageKind::Iso2048;
    image.m_sector_count = static_cast<std::uint32_t>(sectors);
    image.m_data = SingleBuffer{std::move(bytes), raw, std::move(name)};
    return image;
}

Result<DiscTrack, ContentError> make_track(ImageBytes data, std::uint8_t number)
{
    const std::uint64_t length = data.size();
    // Tracks must be whole raw sectors; unlike image_from_bytes, there is no fallback to 2048-byte
    // ones.
    if (length % xa::kSectorBytes != 0 || length / xa::kSectorBytes > UINT32_MAX) {
        return fail(ContentError::bad_disc_size(length));
    }
    DiscTrack track;
    // Only the data, the number and this count are set here. In the CUE route, describe_track adds
    // the name and mode afterwards and relies on the count to limit INDEX positions.
    track.sector_count = static_cast<std::uint32_t>(length / xa::kSectorBytes);
    track.data = std::move(data);
    track.number = number;
    return track;
}

Result<DiscImage, ContentError> image_from_tracks(std::vector<DiscTrack> tracks)
{
    if (tracks.empty()) {
        return fail(ContentError::cue("no tracks"));
    }
    DiscImage image;
    // m_data stays unset, which is how sector() recognises this form.
    image.m_kind = ImageKind::CueTracks;
    image.m_tracks = std::move(tracks);
    return image;
}

} // namespace marvex
