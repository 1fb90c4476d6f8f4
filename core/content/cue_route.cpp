#include "core/content/cue_route.hpp"

#include "core/common/path_names.hpp"
#include "core/common/utf8_text.hpp"
#include "core/content/cue_sheet.hpp"
#include "core/content/loader.hpp"
#include "core/files/file_read.hpp"

#include <algorithm>

namespace marvex {

namespace {

// The file that a sheet's FILE name stands for, looked up as Windows would (see find_track_file);
// when nothing is found, the name joined as written.
std::filesystem::path track_file_path(const std::filesystem::path& base, const CueEntry& entry)
{
    return find_track_file(base, entry.file).value_or(base / path_from_utf8(entry.file));
}

// Reads one track file named by the sheet; `total` is the byte count of the tracks read so far.
Result<DiscTrack, ContentError> read_track(const std::filesystem::path& base, const CueEntry& entry, ImageAccess access,
                                           std::uint64_t& total)
{
    // Shown as joined, with the name as written.
    const std::string shown = display_path(base / path_from_utf8(entry.file));
    auto file = RegularFile::open(track_file_path(base, entry));
    if (!file) {
        if (file.error().kind == FileErrorKind::NotFound) {
            return fail(ContentError::missing_bin(shown));
        }
        return fail(ContentError::io(std::move(file.error().message)));
    }
    // Each size is below 2^63 and total stays <= 2 GiB before the addition, so the sum cannot wrap.
    if (total + file->size() > kMaxSheetTotalSize) {
        return fail(ContentError::bad_disc_size(total + file->size()));
    }
    auto bytes = read_file_bytes(*file, access);
    if (!bytes) {
        return fail(ContentError::io(std::move(bytes.error().message)));
    }
    total += bytes->size();
    if (total > kMaxSheetTotalSize) { // the file grew while it was read
        return fail(ContentError::bad_disc_size(total));
    }
    auto track = make_track(std::move(*bytes), entry.number);
    if (track) {
        describe_track(*track, entry);
    }
    return track;
}

// The sheet's entries, one per FILE statement.
Result<std::vector<CueEntry>, ContentError> read_sheet(const std::filesystem::path& path)
{
    auto bytes = read_whole_file(path);
    if (!bytes) {
        return fail(ContentError::io(std::move(bytes.error().message)));
    }
    if (const std::optional<Utf8Error> error = find_utf8_error(*bytes)) {
        return fail(ContentError::io(utf8_error_message(*error)));
    }
    // Error indices above count the byte-order mark; the sheet's text starts after it.
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return parse_cue_sheet(without_byte_order_mark(text));
}

} // namespace

void describe_track(DiscTrack& track, const CueEntry& entry)
{
    track.name = entry.file;
    track.sheet_tracks.clear();
    std::uint32_t start = 0;
    for (const CueTrack& sheet_track : entry.tracks) {
        if (!track.sheet_tracks.empty() && sheet_track.index01) {
            start = std::clamp(*sheet_track.index01, start, track.sector_count);
        }
        track.sheet_tracks.push_back(SheetTrack{sheet_track.number, sheet_track.mode, start});
    }
    if (!entry.tracks.empty()) {
        track.mode = entry.tracks.back().mode;
    }
}

Result<DiscImage, ContentError> load_cue_image(const std::filesystem::path& path, ImageAccess access)
{
    auto entries = read_sheet(path);
    if (!entries) {
        return fail(std::move(entries.error()));
    }
    // A bare file name has an empty parent: its tracks are looked up in the current directory.
    const std::filesystem::path base = path.parent_path();
    std::vector<DiscTrack> tracks;
    std::uint64_t total = 0;
    for (const CueEntry& entry : *entries) {
        auto track = read_track(base, entry, access, total);
        if (!track) {
            return fail(std::move(track.error()));
        }
        tracks.push_back(std::move(*track));
    }
    return image_from_tracks(std::move(tracks));
}

Result<std::vector<std::filesystem::path>, ContentError> cue_input_files(const std::filesystem::path& path)
{
    auto entries = read_sheet(path);
    if (!entries) {
        return fail(std::move(entries.error()));
    }
    std::vector<std::filesystem::path> files{path};
    for (const CueEntry& entry : *entries) {
        files.push_back(track_file_path(path.parent_path(), entry));
    }
    return files;
}

} // namespace marvex
