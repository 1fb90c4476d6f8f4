// The whole-disc check: the sample disc and mastered discs check clean, damage is found at its LBA
// over track boundaries, a sheet's tracks in one file are told apart, every container gives the same
// results, and the hashes are the standard ones.
#include "core/check/disc_check.hpp"
#include "core/content/loader.hpp"
#include "platform/path_text.hpp"
#include "tests/support/chd_discs.hpp"
#include "tests/support/chd_writer.hpp"
#include "tests/support/disc_builder.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/zip_fixture.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string_view>

namespace marvex::check {
namespace {

using test::SectorSpec;
using test::TempDir;
using test::TrackSpec;

std::string hex(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += fmt::format("{:02x}", byte);
    }
    return text;
}

DiscCheck check_path(const std::filesystem::path& path)
{
    auto image = load_disc_image(path);
    if (!image) {
        ADD_FAILURE() << path << ": " << image.error().to_string();
        return {};
    }
    return check_disc(*image, path_utf8(path.filename()));
}

// Pictures (form 1) and sound (form 2) by turns, as a disc's stream mixes them.
std::vector<SectorSpec> stream_sectors(std::size_t count, std::uint8_t seed)
{
    std::vector<SectorSpec> sectors;
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<std::uint8_t> payload(64, static_cast<std::uint8_t>(seed + i));
        sectors.push_back(i % 3 == 2 ? test::sound_sector(payload, 1) : test::picture_data_sector(payload));
    }
    return sectors;
}

TEST(DiscCheck, SampleDiscChecksClean)
{
    const DiscCheck disc = check_path(std::filesystem::path(MARVEX_TEST_DATA_DIR) / "slideshow" / "slideshow.cue");
    ASSERT_EQ(disc.files.size(), 1u);
    const FileCheck& file = disc.files[0];
    EXPECT_EQ(file.name, "slideshow.bin");
    ASSERT_EQ(file.tracks.size(), 1u);
    const TrackCheck& track = file.tracks[0];
    EXPECT_EQ(track.number, 1);
    EXPECT_EQ(track.mode, TrackMode::Mode2);
    EXPECT_EQ(track.sectors, 2721u);
    EXPECT_EQ(track.failing_sectors, 0u);
    EXPECT_EQ(track.kinds[static_cast<std::size_t>(SectorKind::Mode2Form1)], 2046u);
    EXPECT_EQ(track.kinds[static_cast<std::size_t>(SectorKind::Mode2Form2)], 675u);
    // As md5sum, sha1sum and zlib give them for the file.
    EXPECT_EQ(file.hashes.size, 6399792u);
    EXPECT_EQ(file.hashes.crc32, 0x9215b417u);
    EXPECT_EQ(hex(file.hashes.md5), "7c19c842a2c3a9de26132793de29ccbe");
    EXPECT_EQ(hex(file.hashes.sha1), "3bcf7690107cca5fdae56317c1cfa4183a7f08b2");
}

TEST(DiscCheck, HashesGiveTheirCheckValues)
{
    constexpr std::string_view kCheck = "123456789";
    const FileHashes hashes = hash_file({reinterpret_cast<const std::uint8_t*>(kCheck.data()), kCheck.size()});
    EXPECT_EQ(hashes.size, 9u);
    EXPECT_EQ(hashes.crc32, 0xCBF43926u);
    EXPECT_EQ(hex(hashes.md5), "25f9e794323b453885f5181f1b624d0b");
    EXPECT_EQ(hex(hashes.sha1), "f7c3bc1d808e04732adf679965ccc34ca7ae3441");
    const FileHashes empty = hash_file({});
    EXPECT_EQ(empty.crc32, 0u);
    EXPECT_EQ(hex(empty.md5), "d41d8cd98f00b204e9800998ecf8427e");
}

// A three-track disc, each track a file: damage in the second and third files is reported at the
// disc's LBAs (the tracks follow each other), runs of sectors as one range.
TEST(DiscCheck, DamageIsFoundAtItsLbaAcrossTracks)
{
    TempDir dir;
    const std::vector<TrackSpec> tracks = {
        {1, stream_sectors(20, 1)}, {2, stream_sectors(30, 2)}, {3, stream_sectors(10, 3)}};
    const auto sheet = test::write_cue_disc(dir, tracks);
    std::vector<std::uint8_t> second = test::read_file(dir / "disc_02.bin");
    for (const std::size_t sector : {3u, 4u, 6u, 9u}) { // picture sectors: LBA 23, 24, 26 and 29
        second[sector * 2352 + 1000] ^= 1;
    }
    second[12 * 2352 + 2] = 0; // LBA 32: sync
    test::write_file(dir / "disc_02.bin", second);
    std::vector<std::uint8_t> third = test::read_file(dir / "disc_03.bin");
    third[0 * 2352 + 14] ^= 1; // LBA 50: header address
    test::write_file(dir / "disc_03.bin", third);

    const DiscCheck disc = check_path(sheet);
    ASSERT_EQ(disc.files.size(), 3u);
    EXPECT_EQ(disc.files[0].tracks[0].failing_sectors, 0u);
    const TrackCheck& damaged = disc.files[1].tracks[0];
    EXPECT_EQ(damaged.first_lba, 20u);
    EXPECT_EQ(damaged.failing_sectors, 5u);
    const std::vector<LbaRange> data_ranges = {{23, 24}, {26, 26}, {29, 29}};
    EXPECT_EQ(damaged.failures[static_cast<std::size_t>(CheckKind::Edc)], data_ranges);
    EXPECT_EQ(damaged.failures[static_cast<std::size_t>(CheckKind::ParityP)], data_ranges);
    EXPECT_EQ(damaged.failures[static_cast<std::size_t>(CheckKind::ParityQ)], data_ranges);
    EXPECT_EQ(damaged.failures[static_cast<std::size_t>(CheckKind::Sync)], (std::vector<LbaRange>{{32, 32}}));
    EXPECT_TRUE(damaged.failures[static_cast<std::size_t>(CheckKind::Header)].empty());
    const TrackCheck& last = disc.files[2].tracks[0];
    EXPECT_EQ(last.failures[static_cast<std::size_t>(CheckKind::Header)], (std::vector<LbaRange>{{50, 50}}));
    EXPECT_EQ(last.failing_sectors, 1u);
    EXPECT_EQ(failing_sectors(disc), 6u);
}

// A sheet that puts a data track and an audio track in one file: each track keeps its range and
// mode, the audio frames are not read as sectors, and the file is hashed once.
TEST(DiscCheck, TracksInOneFileAreToldApart)
{
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::master_sectors(stream_sectors(12, 4));
    bytes[10 * 2352 + 2100] ^= 4; // LBA 10, a picture sector: P parity
    for (std::size_t i = 0; i < 8 * 2352; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i * 13)); // audio, nothing like a sector
    }
    test::write_file(dir / "one.bin", bytes);
    test::write_file(dir / "one.cue",
                     std::string_view("FILE one.bin BINARY\n TRACK 01 MODE2/2352\n  INDEX 01 00:00:00\n"
                                      " TRACK 02 AUDIO\n  INDEX 00 00:00:10\n  INDEX 01 00:00:12\n"));
    const DiscCheck disc = check_path(dir / "one.cue");
    ASSERT_EQ(disc.files.size(), 1u);
    EXPECT_EQ(disc.files[0].hashes.size, bytes.size());
    ASSERT_EQ(disc.files[0].tracks.size(), 2u);
    const TrackCheck& data = disc.files[0].tracks[0];
    EXPECT_EQ(data.layout, TrackLayout::Data);
    EXPECT_EQ(data.sectors, 12u);
    EXPECT_EQ(data.failures[static_cast<std::size_t>(CheckKind::ParityP)], (std::vector<LbaRange>{{10, 10}}));
    EXPECT_EQ(data.failing_sectors, 1u);
    const TrackCheck& audio = disc.files[0].tracks[1];
    EXPECT_EQ(audio.number, 2);
    EXPECT_EQ(audio.layout, TrackLayout::Audio);
    EXPECT_EQ(audio.first_lba, 12u);
    EXPECT_EQ(audio.sectors, 8u);
    EXPECT_EQ(audio.failing_sectors, 0u);
}

enum class Names : std::uint8_t { Same, Ignored };

void expect_same(const DiscCheck& a, const DiscCheck& b, const std::string& what, Names names = Names::Same)
{
    ASSERT_EQ(a.files.size(), b.files.size()) << what;
    for (std::size_t f = 0; f < a.files.size(); ++f) {
        if (names == Names::Same) {
            EXPECT_EQ(a.files[f].name, b.files[f].name) << what;
        }
        EXPECT_EQ(a.files[f].hashes, b.files[f].hashes) << what;
        ASSERT_EQ(a.files[f].tracks.size(), b.files[f].tracks.size()) << what;
        for (std::size_t t = 0; t < a.files[f].tracks.size(); ++t) {
            const TrackCheck& x = a.files[f].tracks[t];
            const TrackCheck& y = b.files[f].tracks[t];
            EXPECT_EQ(x.number, y.number) << what;
            EXPECT_EQ(x.mode, y.mode) << what;
            EXPECT_EQ(x.first_lba, y.first_lba) << what;
            EXPECT_EQ(x.sectors, y.sectors) << what;
            EXPECT_EQ(x.kinds, y.kinds) << what;
            EXPECT_EQ(x.failures, y.failures) << what;
            EXPECT_EQ(x.failing_sectors, y.failing_sectors) << what;
        }
    }
}

// One damaged single-track disc as a sheet with its file, a ZIP archive of both, the raw file alone
// and a CHD: the same tracks, failures and hashes.
TEST(DiscCheck, EveryContainerGivesTheSameResults)
{
    TempDir dir;
    const std::vector<TrackSpec> tracks = {{1, stream_sectors(40, 5)}};
    std::vector<std::uint8_t> bytes = test::master_sectors(tracks[0].sectors);
    bytes[8 * 2352 + 500] ^= 0x80;              // LBA 8: EDC (a sound sector: form 2)
    bytes[30 * 2352 + 18] ^= xa::kSubmodeForm2; // LBA 30: a form 1 sector's submode
    bytes[31 * 2352 + 2300] ^= 1;               // LBA 31: Q parity
    const std::string sheet = "FILE \"disc_01.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
    test::write_file(dir / "disc.cue", sheet);
    test::write_file(dir / "disc_01.bin", bytes);
    test::write_zip(dir / "disc.zip",
                    {test::text_member("disc.cue", sheet), test::deflated_member("disc_01.bin", bytes)});
    std::filesystem::create_directory(dir / "raw");
    test::write_file(dir / "raw" / "disc_01.bin", bytes);

    const DiscCheck from_sheet = check_path(dir / "disc.cue");
    EXPECT_EQ(from_sheet.files.at(0).tracks.at(0).failing_sectors, 3u);
    expect_same(from_sheet, check_path(dir / "disc.zip"), "zip");
    DiscCheck raw = check_path(dir / "raw" / "disc_01.bin");
    EXPECT_EQ(raw.files.at(0).tracks.at(0).mode, TrackMode::Unknown); // a raw file declares no mode
    raw.files.at(0).tracks.at(0).mode = TrackMode::Mode2;
    expect_same(from_sheet, raw, "raw");
    // The CHD's one track is named after it, as a dump's file would be: disc_01.bin again.
    std::filesystem::create_directory(dir / "chd");
    const std::vector<test::BinTrack> chd_tracks = {{1, "MODE2/2352", 0, bytes}};
    test::write_file(dir / "chd" / "disc_01.chd", test::write_chd(chd_tracks));
    expect_same(from_sheet, check_path(dir / "chd" / "disc_01.chd"), "chd");
}

// chdman's CHD of a three-track disc (Mode 2, Mode 1, and audio after a stored pregap) checks as the
// sheet and track files it was made from, its tracks named as a dump's files.
TEST(DiscCheck, ChdmanImageChecksAsItsSheet)
{
    TempDir dir;
    const auto sheet = test::write_bin_tracks(dir.path(), test::chd_multi_track_disc(), "multi");
    const DiscCheck from_sheet = check_path(sheet);
    const DiscCheck from_chd = check_path(std::filesystem::path(MARVEX_TEST_DATA_DIR) / "chd" / "multi.chd");
    expect_same(from_sheet, from_chd, "multi.chd", Names::Ignored);
    ASSERT_EQ(from_chd.files.size(), 3u);
    EXPECT_EQ(from_chd.files[0].name, "multi (Track 1).bin");
    EXPECT_EQ(from_chd.files[2].name, "multi (Track 3).bin");
    EXPECT_EQ(from_chd.files[1].tracks.at(0).mode, TrackMode::Mode1);
    EXPECT_EQ(from_chd.files[2].tracks.at(0).layout, TrackLayout::Audio);
    EXPECT_EQ(failing_sectors(from_chd), 0u);
}

// Tracks that nothing names are named as a dump's files are; 2,048-byte images are hashed only.
TEST(DiscCheck, UnnamedTracksAndCookedImages)
{
    const std::vector<TrackSpec> tracks = {{1, stream_sectors(3, 6)}, {2, stream_sectors(2, 7)}};
    const DiscCheck two = check_disc(test::cue_image(tracks), "Game (Disc 1).chd");
    ASSERT_EQ(two.files.size(), 2u);
    EXPECT_EQ(two.files[0].name, "Game (Disc 1) (Track 1).bin");
    EXPECT_EQ(two.files[1].name, "Game (Disc 1) (Track 2).bin");
    EXPECT_EQ(two.files[1].tracks[0].first_lba, 3u);
    EXPECT_EQ(failing_sectors(two), 0u);
    const DiscCheck one = check_disc(test::cue_image(std::span(tracks).first(1)), "Game.chd");
    EXPECT_EQ(one.files.at(0).name, "Game.bin");

    auto cooked = image_from_bytes(std::vector<std::uint8_t>(3 * 2048, 0x55));
    ASSERT_TRUE(cooked);
    const DiscCheck iso = check_disc(*cooked, "disc.iso");
    EXPECT_EQ(iso.files.at(0).name, "disc.iso");
    EXPECT_EQ(iso.files[0].tracks.at(0).layout, TrackLayout::Cooked2048);
    EXPECT_EQ(iso.files[0].tracks[0].sectors, 3u);
    EXPECT_EQ(iso.files[0].hashes.size, 3u * 2048);
    EXPECT_EQ(failing_sectors(iso), 0u);
}

TEST(DiscCheck, ProgressEndsAtTheTotal)
{
    const std::vector<TrackSpec> tracks = {{1, stream_sectors(5000, 8)}};
    const DiscImage image = test::cue_image(tracks);
    std::uint64_t last_done = 0;
    std::uint64_t last_total = 0;
    bool backwards = false;
    check_disc(image, "disc.bin", [&](std::uint64_t done, std::uint64_t total) {
        backwards = backwards || done < last_done;
        last_done = done;
        last_total = total;
    });
    EXPECT_FALSE(backwards);
    EXPECT_EQ(last_total, 2u * 5000 * 2352);
    EXPECT_EQ(last_done, last_total);
}

} // namespace
} // namespace marvex::check
