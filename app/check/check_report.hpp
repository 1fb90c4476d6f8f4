#pragma once
// `--check`'s report on standard output, as text or as JSON: the checked files and tracks, the DAT
// comparison when one was asked for, and the verdict.
#include "core/check/dat_match.hpp"
#include "core/check/disc_check.hpp"

#include <optional>
#include <string>

namespace marvex {

// The exit status of a check that found a failing sector or a file that does not match the DAT.
inline constexpr int kCheckFailedStatus = 3;

struct CheckReport {
    std::string disc; // the disc's path as shown
    const check::DiscCheck& check;
    const check::DatFile* dat = nullptr;              // with --dat
    const check::DatComparison* comparison = nullptr; // with --dat
};

bool report_is_clean(const CheckReport& report);

// The disc's tracks and sectors over all its files.
struct DiscTotals {
    std::uint64_t tracks = 0;
    std::uint64_t sectors = 0;
};
DiscTotals disc_totals(const check::DiscCheck& disc);

std::string check_text(const CheckReport& report);
std::string check_json(const CheckReport& report);

// Names shared by both forms.
std::string msf_text(LBA lba);                    // "MM:SS:FF" of the sector's address
std::string_view track_mode_text(TrackMode mode); // "MODE2/2352", "MODE1/2352", "AUDIO" or "unknown"
std::string hex_text(std::span<const std::uint8_t> bytes);
std::string verdict_text(const CheckReport& report); // "clean", "damaged", ...

} // namespace marvex
