#include "core/check/dat_match.hpp"

#include "core/common/ascii_text.hpp"

#include <algorithm>
#include <functional>
#include <string_view>

namespace marvex::check {
namespace {

using RomTest = std::function<bool(const DatRom&, const FileCheck&)>;

bool hashes_match(const DatRom& rom, const FileCheck& file)
{
    const FileHashes& h = file.hashes;
    const bool any_hash = rom.crc32 || rom.md5 || rom.sha1;
    return any_hash && rom.size == h.size && (!rom.crc32 || *rom.crc32 == h.crc32) && (!rom.md5 || *rom.md5 == h.md5) &&
           (!rom.sha1 || *rom.sha1 == h.sha1);
}

// The name's last segment: a sheet may name a track file in a folder, a DAT names the file alone.
std::string_view base_name(std::string_view name)
{
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

bool same_name(const DatRom& rom, const FileCheck& file)
{
    return rom.name == base_name(file.name);
}

bool same_name_ignoring_case(const DatRom& rom, const FileCheck& file)
{
    return equal_ignoring_ascii_case(rom.name, base_name(file.name));
}

// The first entry that passes `test`, of `game` when one is given.
std::optional<std::size_t> find_rom(const DatFile& dat, const FileCheck& file, const RomTest& test,
                                    const std::optional<std::string>& game)
{
    for (std::size_t i = 0; i < dat.roms.size(); ++i) {
        if ((!game || dat.roms[i].game == *game) && test(dat.roms[i], file)) {
            return i;
        }
    }
    return std::nullopt;
}

// The first entry that passes the first of `tests` that any entry passes: of `game`, then of any.
std::optional<std::size_t> find_first(const DatFile& dat, const FileCheck& file, std::initializer_list<RomTest> tests,
                                      const std::optional<std::string>& game)
{
    for (const std::optional<std::string>& where : {game, std::optional<std::string>{}}) {
        for (const RomTest& test : tests) {
            if (const auto rom = find_rom(dat, file, test, where)) {
                return rom;
            }
        }
    }
    return std::nullopt;
}

// How well a game fits the disc: files that one of its entries has the hashes of, then files that
// one of its entries has the name of.
struct GameScore {
    std::string game;
    std::size_t by_hashes = 0;
    std::size_t by_name = 0;
};

// Whether some entry of `game` passes `test` for `file`.
bool game_has(const DatFile& dat, const std::string& game, const FileCheck& file, const RomTest& test)
{
    return std::any_of(dat.roms.begin(), dat.roms.end(),
                       [&](const DatRom& rom) { return rom.game == game && test(rom, file); });
}

// The game with the most files matched by hashes, then by name, the first in the DAT of equals; none
// when no file has an entry of its hashes or its name.
std::optional<std::string> best_game(const DiscCheck& disc, const DatFile& dat)
{
    std::vector<GameScore> scores; // in the DAT's order, games that some file fits
    for (const DatRom& rom : dat.roms) {
        const bool seen =
            std::any_of(scores.begin(), scores.end(), [&](const GameScore& score) { return score.game == rom.game; });
        const bool fits = std::any_of(disc.files.begin(), disc.files.end(), [&](const FileCheck& file) {
            return hashes_match(rom, file) || same_name_ignoring_case(rom, file);
        });
        if (!seen && fits) {
            scores.push_back(GameScore{rom.game});
        }
    }
    for (GameScore& score : scores) {
        for (const FileCheck& file : disc.files) {
            score.by_hashes += game_has(dat, score.game, file, hashes_match) ? 1 : 0;
            score.by_name += game_has(dat, score.game, file, same_name_ignoring_case) ? 1 : 0;
        }
    }
    const auto best = std::max_element(scores.begin(), scores.end(), [](const GameScore& a, const GameScore& b) {
        return std::pair(a.by_hashes, a.by_name) < std::pair(b.by_hashes, b.by_name);
    });
    return best == scores.end() ? std::nullopt : std::optional<std::string>(best->game);
}

FileMatch match_file(const DatFile& dat, const FileCheck& file, const std::optional<std::string>& game)
{
    const RomTest hashes_and_name = [](const DatRom& rom, const FileCheck& f) {
        return hashes_match(rom, f) && same_name(rom, f);
    };
    FileMatch match;
    if ((match.rom = find_first(dat, file, {hashes_and_name, hashes_match}, game))) {
        match.verdict = DatVerdict::Matches;
        return match;
    }
    if (!(match.rom = find_first(dat, file, {same_name, same_name_ignoring_case}, game))) {
        return match;
    }
    const DatRom& rom = dat.roms[*match.rom];
    const FileHashes& h = file.hashes;
    if (rom.size != h.size) {
        match.verdict = DatVerdict::SizeDiffers;
        return match;
    }
    match.verdict = DatVerdict::HashesDiffer;
    match.crc32_differs = rom.crc32 && *rom.crc32 != h.crc32;
    match.md5_differs = rom.md5 && *rom.md5 != h.md5;
    match.sha1_differs = rom.sha1 && *rom.sha1 != h.sha1;
    return match;
}

bool is_sheet(const DatRom& rom)
{
    const std::string_view name = rom.name;
    return name.size() >= 4 && equal_ignoring_ascii_case(name.substr(name.size() - 4), ".cue");
}

} // namespace

DatComparison compare_with_dat(const DiscCheck& disc, const DatFile& dat)
{
    DatComparison comparison;
    comparison.game = best_game(disc, dat);
    for (const FileCheck& file : disc.files) {
        comparison.files.push_back(match_file(dat, file, comparison.game));
    }
    if (!comparison.game) {
        return comparison;
    }
    for (std::size_t i = 0; i < dat.roms.size(); ++i) {
        const bool taken = std::any_of(comparison.files.begin(), comparison.files.end(),
                                       [&](const FileMatch& match) { return match.rom == i; });
        if (dat.roms[i].game == *comparison.game && !taken && !is_sheet(dat.roms[i])) {
            comparison.missing.push_back(i);
        }
    }
    return comparison;
}

bool all_match(const DatComparison& comparison)
{
    return comparison.missing.empty() &&
           std::all_of(comparison.files.begin(), comparison.files.end(),
                       [](const FileMatch& match) { return match.verdict == DatVerdict::Matches; });
}

} // namespace marvex::check
