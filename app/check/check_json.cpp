// The JSON form of the check's report; README lists its fields.
#include "app/check/check_report.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace marvex {
namespace {

using Json = nlohmann::ordered_json;
using check::CheckKind;
using check::DatVerdict;
using check::FileCheck;
using check::SectorKind;
using check::TrackCheck;

// The keys of the check kinds, in CheckKind order.
constexpr const char* kKindKeys[check::kCheckKinds] = {"sync",     "header",   "subheader", "edc",
                                                       "p_parity", "q_parity", "zero_bytes"};

// Data leaves the switch and shares the last return, which also covers a value outside the
// enumerators, so every path yields a key.
std::string_view layout_key(check::TrackLayout layout)
{
    switch (layout) {
    case check::TrackLayout::Audio:
        return "audio";
    case check::TrackLayout::Cooked2048:
        return "2048";
    case check::TrackLayout::Data:
        break;
    }
    return "data";
}

// Every check kind gets a key under "failures", with an empty array when nothing failed, so a
// consumer can look up a kind without first testing that it is there.
Json track_json(const TrackCheck& track)
{
    // The enumerator's value is the index into track.kinds, so the order of SectorKind and the
    // layout of that array must stay in step.
    const auto count = [&](SectorKind kind) { return track.kinds[static_cast<std::size_t>(kind)]; };
    Json failures = Json::object();
    for (std::size_t kind = 0; kind < check::kCheckKinds; ++kind) {
        Json ranges = Json::array();
        for (const check::LbaRange& range : track.failures[kind]) {
            // Both ends are inclusive: a lone failing sector at LBA 500 has first_lba and last_lba
            // 500. Each inner pair starts with a string, so the library builds one object here and
            // not an array of pairs.
            ranges.push_back({{"first_lba", range.first},
                              {"last_lba", range.last},
                              {"first_msf", msf_text(range.first)},
                              {"last_msf", msf_text(range.last)}});
        }
        failures[kKindKeys[kind]] = std::move(ranges);
    }
    // An ordered_json keeps insertion order, so the fields are printed in the order written here.
    return Json{{"number", track.number},
                {"mode", track_mode_text(track.mode)},
                {"layout", layout_key(track.layout)},
                {"first_lba", track.first_lba},
                {"first_msf", msf_text(track.first_lba)},
                {"sectors", track.sectors},
                {"kinds",
                 {{"mode1", count(SectorKind::Mode1)},
                  {"mode2_form1", count(SectorKind::Mode2Form1)},
                  {"mode2_form2", count(SectorKind::Mode2Form2)},
                  {"other_mode", count(SectorKind::OtherMode)}}},
                {"form2_without_edc", track.form2_without_edc},
                {"failing_sectors", track.failing_sectors},
                {"failures", std::move(failures)}};
}

std::string_view verdict_key(DatVerdict verdict)
{
    switch (verdict) {
    case DatVerdict::Matches:
        return "matches";
    case DatVerdict::SizeDiffers:
        return "size_differs";
    case DatVerdict::HashesDiffer:
        return "hashes_differ";
    case DatVerdict::NotInDat:
        break;
    }
    return "not_in_dat";
}

// "verdict" and "differs" are present for every file; "rom", "game" and "size" only when the match
// points at a DAT entry. That pointer is an index into report.dat->roms, so report.dat must be set
// whenever a comparison is.
Json match_json(const CheckReport& report, const check::FileMatch& match)
{
    Json json{{"verdict", verdict_key(match.verdict)}};
    if (match.rom) {
        const check::DatRom& rom = report.dat->roms[*match.rom];
        json["rom"] = rom.name;
        json["game"] = rom.game;
        json["size"] = rom.size;
    }
    // Stays an empty array when no hash differs; with MD5 and SHA-1 differing it is ["md5",
    // "sha1"].
    Json differs = Json::array();
    for (const auto& [flag, name] : {std::pair{match.crc32_differs, "crc32"}, std::pair{match.md5_differs, "md5"},
                                     std::pair{match.sha1_differs, "sha1"}}) {
        if (flag) {
            differs.push_back(name);
        }
    }
    json["differs"] = std::move(differs);
    return json;
}

// The same index picks the file and its match, so comparison->files must run parallel to
// check.files.
Json file_json(const CheckReport& report, std::size_t index)
{
    const FileCheck& file = report.check.files[index];
    Json tracks = Json::array();
    for (const TrackCheck& track : file.tracks) {
        tracks.push_back(track_json(track));
    }
    // The CRC is a string padded to eight digits: 0xbeef becomes "0000beef", where a JSON number
    // would lose the leading zeros.
    Json json{{"name", file.name},
              {"size", file.hashes.size},
              {"crc32", fmt::format("{:08x}", file.hashes.crc32)},
              {"md5", hex_text(file.hashes.md5)},
              {"sha1", hex_text(file.hashes.sha1)},
              {"tracks", std::move(tracks)}};
    // Without a DAT the key is left out altogether, not set to null.
    if (report.comparison != nullptr) {
        json["dat"] = match_json(report, report.comparison->files[index]);
    }
    return json;
}

} // namespace

std::string check_json(const CheckReport& report)
{
    Json files = Json::array();
    for (std::size_t i = 0; i < report.check.files.size(); ++i) {
        files.push_back(file_json(report, i));
    }
    const DiscTotals totals = disc_totals(report.check);
    Json json{{"disc", report.disc}, {"files", std::move(files)}};
    if (report.comparison != nullptr) {
        Json missing = Json::array();
        for (const std::size_t rom : report.comparison->missing) {
            missing.push_back(report.dat->roms[rom].name);
        }
        // "game" is null when the comparison settled on no game; both arms are wrapped in Json
        // because the conditional needs one common type.
        json["dat"] = {{"game", report.comparison->game ? Json(*report.comparison->game) : Json(nullptr)},
                       {"missing", std::move(missing)},
                       {"all_match", check::all_match(*report.comparison)}};
    }
    json["summary"] = {{"verdict", verdict_text(report)},
                       {"clean", report_is_clean(report)},
                       {"tracks", totals.tracks},
                       {"sectors", totals.sectors},
                       {"failing_sectors", check::failing_sectors(report.check)}};
    // Names can hold bytes that are not valid UTF-8. The library's default handler would throw on
    // them; `replace` writes U+FFFD in their place, so the report still comes out.
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace marvex
