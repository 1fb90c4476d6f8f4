/*
 * Derives the verdict, the totals and the number formats that both report forms print, so that
 * text and JSON agree. The functions keep no state and work from the finished check and, if there
 * is one, the DAT comparison; a null comparison counts as no mismatch.
 */
#include "app/check/check_report.hpp"

#include "core/common/cd_sector.hpp"
#include "core/content/cue_sheet.hpp"

#include <fmt/format.h>

namespace marvex {

bool report_is_clean(const CheckReport& report)
{
    return check::failing_sectors(report.check) == 0 &&
           (report.comparison == nullptr || check::all_match(*report.comparison));
}

DiscTotals disc_totals(const check::DiscCheck& disc)
{
    DiscTotals totals;
    for (const check::FileCheck& file : disc.files) {
        totals.tracks += file.tracks.size();
        for (const check::TrackCheck& track : file.tracks) {
            totals.sectors += track.sectors;
        }
    }
    return totals;
}

std::string msf_text(LBA lba)
{
    const cd::SectorAddress address = cd::sector_address(lba);
    return fmt::format("{:02}:{:02}:{:02}", address.minute, address.second, address.sector);
}

std::string_view track_mode_text(TrackMode mode)
{
    const std::string_view word = cue_mode_word(mode);
    return word.empty() ? "unknown" : word;
}

// Two lower-case digits per byte, in order: the bytes 0x0a 0xff give "0aff".
std::string hex_text(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += fmt::format("{:02x}", byte);
    }
    return text;
}

// Tests the same two conditions as report_is_clean, so "clean" appears exactly when that returns
// true; change both together.
std::string verdict_text(const CheckReport& report)
{
    const bool damaged = check::failing_sectors(report.check) != 0;
    const bool mismatch = report.comparison != nullptr && !check::all_match(*report.comparison);
    if (damaged && mismatch) {
        return "damaged, does not match the DAT";
    }
    if (damaged) {
        return "damaged";
    }
    return mismatch ? "does not match the DAT" : "clean";
}

} // namespace marvex
