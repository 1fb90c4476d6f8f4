// The text form of the check's report: readable at a glance, a block per track and per file.
#include "app/check/check_report.hpp"

#include <fmt/format.h>

#include <iterator>

namespace marvex {
namespace {

using check::CheckKind;
using check::DatVerdict;
using check::FileCheck;
using check::LbaRange;
using check::TrackCheck;
using check::TrackLayout;

// The ranges of one check kind shown in the text; JSON lists them all.
constexpr std::size_t kRangesShown = 8;

// The switch has no default, so a compiler can warn when a new kind lacks its text; the empty
// string is reached only by a value outside the enumerators.
std::string_view kind_text(CheckKind kind)
{
    switch (kind) {
    case CheckKind::Sync:
        return "sync";
    case CheckKind::Header:
        return "header";
    case CheckKind::Subheader:
        return "subheader copies";
    case CheckKind::Edc:
        return "EDC";
    case CheckKind::ParityP:
        return "P parity";
    case CheckKind::ParityQ:
        return "Q parity";
    case CheckKind::ZeroBytes:
        return "Mode 1 zero bytes";
    }
    return "";
}

// Only a count of exactly 1 takes the singular: "0 sectors", "1 sector", "2 sectors".
std::string plural(std::uint64_t count, std::string_view one, std::string_view many)
{
    return fmt::format("{} {}", count, count == 1 ? one : many);
}

// Both ends belong to the range, so equal ends mean one sector and are written once.
std::string range_text(const LbaRange& range)
{
    if (range.first == range.last) {
        return fmt::format("{} ({})", range.first, msf_text(range.first));
    }
    return fmt::format("{}-{} ({}-{})", range.first, range.last, msf_text(range.first), msf_text(range.last));
}

// Names only the kinds that occur, as in "Mode 1 10, other mode 2", and adds no line at all when
// every count is zero.
void append_kinds(std::string& out, const TrackCheck& track)
{
    std::vector<std::string> parts;
    const auto count = [&](check::SectorKind kind) { return track.kinds[static_cast<std::size_t>(kind)]; };
    if (count(check::SectorKind::Mode1) != 0) {
        parts.push_back(fmt::format("Mode 1 {}", count(check::SectorKind::Mode1)));
    }
    if (count(check::SectorKind::Mode2Form1) != 0) {
        parts.push_back(fmt::format("Mode 2 Form 1 {}", count(check::SectorKind::Mode2Form1)));
    }
    // CD-ROM XA lets a Form 2 sector go without an EDC, so the number of those is told in
    // brackets: "Mode 2 Form 2 20 (3 without EDC)".
    if (const std::uint32_t form2 = count(check::SectorKind::Mode2Form2); form2 != 0) {
        parts.push_back(track.form2_without_edc == 0
                            ? fmt::format("Mode 2 Form 2 {}", form2)
                            : fmt::format("Mode 2 Form 2 {} ({} without EDC)", form2, track.form2_without_edc));
    }
    if (count(check::SectorKind::OtherMode) != 0) {
        parts.push_back(fmt::format("other mode {}", count(check::SectorKind::OtherMode)));
    }
    if (!parts.empty()) {
        fmt::format_to(std::back_inserter(out), "  {}\n", fmt::join(parts, ", "));
    }
}

// The heading takes the track's own count and not the sum over the kinds: ranges are kept per
// kind, so a sector that fails two checks can appear under both.
void append_failures(std::string& out, const TrackCheck& track)
{
    if (track.failing_sectors == 0) {
        out += "  every sector passes\n";
        return;
    }
    fmt::format_to(std::back_inserter(out), "  {}:\n",
                   plural(track.failing_sectors, "failing sector", "failing sectors"));
    for (std::size_t kind = 0; kind < check::kCheckKinds; ++kind) {
        const std::vector<LbaRange>& ranges = track.failures[kind];
        if (ranges.empty()) {
            continue;
        }
        // Counts the sectors of all ranges, including those beyond the display limit, so the
        // number in brackets is complete even when the list is cut.
        std::uint64_t sectors = 0;
        for (const LbaRange& range : ranges) {
            // The last sector is included: LBA 10 to 14 gives 4 + 1 = 5.
            sectors += std::uint64_t{range.last - range.first} + 1;
        }
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < ranges.size() && i < kRangesShown; ++i) {
            shown.push_back(range_text(ranges[i]));
        }
        // The cast relies on track.failures being indexed by CheckKind's values.
        fmt::format_to(std::back_inserter(out), "    {} ({}): LBA {}", kind_text(static_cast<CheckKind>(kind)),
                       plural(sectors, "sector", "sectors"), fmt::join(shown, ", "));
        // With 11 ranges, 8 are listed and the line ends in "and 3 ranges more".
        if (ranges.size() > kRangesShown) {
            fmt::format_to(std::back_inserter(out), ", and {} more (all in --check-format json)",
                           plural(ranges.size() - kRangesShown, "range", "ranges"));
        }
        out += '\n';
    }
}

void append_track(std::string& out, const TrackCheck& track)
{
    fmt::format_to(std::back_inserter(out), "Track {:02}", track.number);
    if (track.mode != TrackMode::Unknown) { // a raw image declares no mode
        fmt::format_to(std::back_inserter(out), " {}", track_mode_text(track.mode));
    }
    out += ": ";
    // An empty track has no last sector: the subtraction below would give an LBA before the
    // track's start, so this returns first.
    if (track.sectors == 0) {
        out += "no sectors\n";
        return;
    }
    // Inclusive end: 50 sectors from LBA 100 end at 149.
    const LBA last = track.first_lba + track.sectors - 1;
    fmt::format_to(std::back_inserter(out), "LBA {}-{} ({}-{}), {}\n", track.first_lba, last, msf_text(track.first_lba),
                   msf_text(last), plural(track.sectors, "sector", "sectors"));
    // Audio and 2048-byte tracks return here, so only Data tracks reach the sector kinds and
    // failures; "every sector passes" is never claimed for a track that was just hashed.
    switch (track.layout) {
    case TrackLayout::Audio:
        out += "  audio: hashed only\n";
        return;
    case TrackLayout::Cooked2048:
        out += "  2048-byte sectors: hashed only (no sync, header, EDC or parity to check)\n";
        return;
    case TrackLayout::Data:
        break;
    }
    append_kinds(out, track);
    append_failures(out, track);
}

// Joins the names as a sentence would: "MD5", "MD5 and SHA-1", "CRC-32, MD5 and SHA-1".
std::string differing_hashes(const check::FileMatch& match)
{
    std::vector<std::string_view> names;
    for (const auto& [differs, name] : {std::pair{match.crc32_differs, "CRC-32"}, std::pair{match.md5_differs, "MD5"},
                                        std::pair{match.sha1_differs, "SHA-1"}}) {
        if (differs) {
            names.push_back(name);
        }
    }
    // An empty list must be caught here as well as a single name, since back() and end() - 1 below
    // need at least one element.
    if (names.size() <= 1) {
        return fmt::format("{}", fmt::join(names, ""));
    }
    return fmt::format("{} and {}", fmt::join(names.begin(), names.end() - 1, ", "), names.back());
}

// `rom` is null when the match points at no DAT entry. Every verdict but NotInDat dereferences it,
// so those verdicts must come with an entry.
void append_dat_line(std::string& out, const CheckReport& report, const FileCheck& file, const check::FileMatch& match)
{
    const check::DatRom* rom = match.rom ? &report.dat->roms[*match.rom] : nullptr;
    const std::optional<std::string>& game = report.comparison->game;
    switch (match.verdict) {
    case DatVerdict::Matches:
        fmt::format_to(std::back_inserter(out), "  DAT: matches {}", rom->name);
        // The summary already names the disc's game, so the entry's own game is added only when it
        // is another one or when the summary has none to name.
        if (!game || rom->game != *game) {
            fmt::format_to(std::back_inserter(out), " of {}", rom->game);
        }
        out += '\n';
        return;
    case DatVerdict::SizeDiffers:
        fmt::format_to(std::back_inserter(out), "  DAT: differs from {}: size {}, the DAT's {}\n", rom->name,
                       file.hashes.size, rom->size);
        return;
    case DatVerdict::HashesDiffer: {
        // Counts this file's failing sectors, not the disc's, to tell whether the tracks printed
        // above already show damage that goes with the differing hashes.
        const std::uint64_t failing = check::failing_sectors(file);
        fmt::format_to(std::back_inserter(out), "  DAT: differs from {}: same size, another {}; {}\n", rom->name,
                       differing_hashes(match),
                       failing != 0 ? plural(failing, "failing sector above", "failing sectors above")
                                    : std::string("no failing sector: the difference lies where no check sees it"));
        return;
    }
    case DatVerdict::NotInDat:
        out += "  DAT: not in the DAT\n";
        return;
    }
}

// Tracks come before the file's hashes and DAT line, which is why the DAT line can refer to
// failing sectors "above". The index serves check.files and comparison->files alike.
void append_file(std::string& out, const CheckReport& report, std::size_t index)
{
    const FileCheck& file = report.check.files[index];
    for (const TrackCheck& track : file.tracks) {
        append_track(out, track);
    }
    fmt::format_to(std::back_inserter(out), "File {}: {}\n  CRC-32 {:08x}\n  MD5    {}\n  SHA-1  {}\n", file.name,
                   plural(file.hashes.size, "byte", "bytes"), file.hashes.crc32, hex_text(file.hashes.md5),
                   hex_text(file.hashes.sha1));
    if (report.comparison != nullptr) {
        append_dat_line(out, report, file, report.comparison->files[index]);
    }
}

// Needs a comparison: the pointer is dereferenced untested, so the caller checks it first. The
// missing entries are indices into the DAT's roms.
void append_dat_summary(std::string& out, const CheckReport& report)
{
    const check::DatComparison& comparison = *report.comparison;
    fmt::format_to(std::back_inserter(out), "DAT game: {}\n", comparison.game.value_or("none has these files"));
    for (const std::size_t missing : comparison.missing) {
        fmt::format_to(std::back_inserter(out), "DAT: missing from the disc: {}\n", report.dat->roms[missing].name);
    }
}

} // namespace

std::string check_text(const CheckReport& report)
{
    // The binding goes by member order, and both totals have the same type, so swapping the
    // members of DiscTotals would swap the printed numbers without an error.
    const auto [tracks, sectors] = disc_totals(report.check);
    std::string out =
        fmt::format("Disc {}: {} in {}, {}\n", report.disc, plural(tracks, "track", "tracks"),
                    plural(report.check.files.size(), "file", "files"), plural(sectors, "sector", "sectors"));
    for (std::size_t i = 0; i < report.check.files.size(); ++i) {
        append_file(out, report, i);
    }
    if (report.comparison != nullptr) {
        append_dat_summary(out, report);
    }
    const std::uint64_t failing = check::failing_sectors(report.check);
    // Leaves the line open, because the DAT part below may continue it: "Summary: clean: 1 track,
    // 300 sectors, no failing sector".
    fmt::format_to(std::back_inserter(out), "Summary: {}: {}, {}, {}", verdict_text(report),
                   plural(tracks, "track", "tracks"), plural(sectors, "sector", "sectors"),
                   failing == 0 ? std::string("no failing sector")
                                : plural(failing, "failing sector", "failing sectors"));
    if (report.comparison != nullptr) {
        // Counts the disc's files only; DAT entries without a file on the disc are told
        // separately, as in "2 of 2 files matching the DAT, 1 missing".
        const auto matching = std::count_if(report.comparison->files.begin(), report.comparison->files.end(),
                                            [](const check::FileMatch& m) { return m.verdict == DatVerdict::Matches; });
        fmt::format_to(std::back_inserter(out), ", {} of {} files matching the DAT", matching,
                       report.comparison->files.size());
        if (!report.comparison->missing.empty()) {
            fmt::format_to(std::back_inserter(out), ", {} missing", report.comparison->missing.size());
        }
    }
    out += '\n';
    return out;
}

} // namespace marvex
