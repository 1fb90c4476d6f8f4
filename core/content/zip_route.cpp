/*
 * Loads a disc from a ZIP archive, held either in an open file or in bytes in memory. Both public
 * loaders open the archive and pass the result to one shared routine, which lists the entry names
 * and picks a cue sheet or, failing that, a single image. A sheet is parsed and its files are
 * matched to entries that become tracks; a single image goes straight to classification by length.
 * Positions in the name list double as the archive's entry indices, so the list must keep its
 * order and its directory entries.
 */
#include "core/content/zip_route.hpp"

#include "core/common/path_names.hpp"
#include "core/common/utf8_text.hpp"
#include "core/content/cue_route.hpp"
#include "core/content/cue_sheet.hpp"
#include "core/content/zip_archive.hpp"
#include "core/files/file_read.hpp"

#include <fmt/format.h>

namespace marvex {

namespace {

bool has_extension(const std::string& name, std::initializer_list<std::string_view> wanted)
{
    // Both slashes separate folders here, since the name comes from the archive and not from the
    // host's file system. The candidates must be lower case and without a dot to match.
    const std::optional<std::string> extension = lowered_extension(name, Separators::SlashAndBackslash);
    if (!extension) {
        return false;
    }
    for (const std::string_view candidate : wanted) {
        if (*extension == candidate) {
            return true;
        }
    }
    return false;
}

// The shortest ".cue" name, the first of equals; none without any.
std::optional<std::size_t> choose_sheet(const std::vector<std::string>& names)
{
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Name length counts folders too, so "a.cue" beats "disc/a.cue". The strict comparison
        // keeps index 0 for "a.cue", "b.cue"; `!chosen` must be tested first because `*chosen` is
        // read after it.
        if (has_extension(names[i], {"cue"}) && (!chosen || names[i].size() < names[*chosen].size())) {
            chosen = i;
        }
    }
    return chosen;
}

// The longest ".bin", ".iso" or ".img" name, the last of equals; none without any.
std::optional<std::size_t> choose_image(const std::vector<std::string>& names)
{
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The length of the name decides, not the size of the data. With `>=`, "a.bin" followed by
        // "b.iso" gives index 1.
        if (has_extension(names[i], {"bin", "iso", "img"}) && (!chosen || names[i].size() >= names[*chosen].size())) {
            chosen = i;
        }
    }
    return chosen;
}

// The first entry whose normalised name equals the sheet's, or whose last segment does.
std::optional<std::size_t> match_member(const std::vector<std::string>& names, const std::string& file)
{
    const std::string wanted = normalize_member_name(file);
    const std::string wanted_last = last_segment(wanted);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string member = normalize_member_name(names[i]);
        // Both tests run on each entry in one pass, so an earlier match on the last segment alone
        // wins over a later match on the full name.
        if (member == wanted || last_segment(member) == wanted_last) {
            return i;
        }
    }
    return std::nullopt;
}

Result<DiscImage, ContentError> load_sheet_tracks(const ZipArchive& archive, const std::vector<std::string>& names,
                                                  std::size_t sheet, std::string_view archive_name)
{
    auto sheet_bytes = archive.read_entry(sheet, names[sheet]);
    if (!sheet_bytes) {
        return fail(std::move(sheet_bytes.error()));
    }
    // Lossy decoding means that a sheet with invalid UTF-8 still reaches the parser.
    const std::string sheet_text = decode_utf8_lossy(*sheet_bytes);
    auto entries = parse_cue_sheet(without_byte_order_mark(sheet_text));
    if (!entries) {
        return fail(std::move(entries.error()));
    }
    std::vector<DiscTrack> tracks;
    std::uint64_t total = 0;
    for (const CueEntry& entry : *entries) {
        const std::optional<std::size_t> member = match_member(names, entry.file);
        if (!member) {
            return fail(ContentError::missing_zip_entry(fmt::format("{} (in {})", entry.file, archive_name)));
        }
        // The declared size is checked before the entry is read, so a sheet over the limit fails
        // without unpacking the track that exceeds it. An entry matched by two sheet files counts
        // twice.
        const auto size = archive.entry_size(*member, names[*member]);
        if (!size) {
            return fail(size.error());
        }
        // Each size is at most 1 GiB and total at most 2 GiB before the addition: no wrap.
        if (total + *size > kMaxSheetTotalSize) {
            // The reported size is the sum up to and including this track, not that of the whole
            // sheet.
            return fail(ContentError::bad_disc_size(total + *size));
        }
        total += *size;
        auto bytes = archive.read_entry(*member, names[*member]);
        if (!bytes) {
            return fail(std::move(bytes.error()));
        }
        // The unpacked bytes are moved into the track; a length that is not a multiple of 2352
        // fails the whole load.
        auto track = make_track(std::move(*bytes), entry.number);
        if (!track) {
            return fail(std::move(track.error()));
        }
        describe_track(*track, entry);
        tracks.push_back(std::move(*track));
    }
    return image_from_tracks(std::move(tracks));
}

// A failure to open or list the archive, with the archive's name in front of the reader's message.
ContentError in_archive(std::string_view archive_name, const ContentError& error)
{
    return ContentError::zip(fmt::format("{}: {}", archive_name, error.text()));
}

// Takes the open's result unchecked, so that file and memory archives report a failed open in the
// same way.
Result<DiscImage, ContentError> load_from_archive(Result<ZipArchive, ContentError> archive,
                                                  std::string_view archive_name)
{
    if (!archive) {
        return fail(in_archive(archive_name, archive.error()));
    }
    auto names = archive->entry_names();
    if (!names) {
        return fail(in_archive(archive_name, names.error()));
    }
    if (names->empty()) {
        return fail(ContentError::no_disc_in_zip());
    }
    // A sheet decides alone: raw images beside it are not considered, even when it fails.
    if (const std::optional<std::size_t> sheet = choose_sheet(*names)) {
        return load_sheet_tracks(*archive, *names, *sheet, archive_name);
    }
    const std::optional<std::size_t> image = choose_image(*names);
    if (!image) {
        return fail(ContentError::no_disc_in_zip());
    }
    auto bytes = archive->read_entry(*image, (*names)[*image]);
    if (!bytes) {
        return fail(std::move(bytes.error()));
    }
    return image_from_bytes(std::move(*bytes), (*names)[*image]);
}

} // namespace

Result<DiscImage, ContentError> load_zip_image(const std::filesystem::path& path)
{
    auto file = RegularFile::open(path);
    if (!file) {
        return fail(ContentError::io(std::move(file.error().message)));
    }
    return load_from_archive(ZipArchive::open_file(std::move(*file)), display_path(path));
}

Result<DiscImage, ContentError> load_zip_image_from_bytes(std::span<const std::uint8_t> bytes,
                                                          std::string_view archive_name)
{
    return load_from_archive(ZipArchive::open_bytes(bytes), archive_name);
}

} // namespace marvex
