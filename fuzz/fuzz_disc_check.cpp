// libFuzzer entry: the disc check's two readers of outside bytes. Byte 0 even: the rest is a DAT,
// read and, when it reads, compared with a small checked disc; odd: the rest is a raw image (cut to
// whole 2,352-byte sectors), checked sector by sector and hashed.
#include "core/check/dat_file.hpp"
#include "core/check/dat_match.hpp"
#include "core/check/disc_check.hpp"

#include <cstdlib>

namespace {

using namespace marvex;

void check_dat(std::span<const std::uint8_t> bytes)
{
    auto dat = check::parse_dat(bytes);
    if (!dat) {
        if (dat.error().message.empty()) {
            std::abort();
        }
        return;
    }
    check::DiscCheck disc;
    disc.files.push_back(check::FileCheck{"Disc (Track 1).bin", {}, {}});
    disc.files.push_back(check::FileCheck{"disc.bin", {2352, 0xCBF43926u, {}, {}}, {}});
    const check::DatComparison comparison = check::compare_with_dat(disc, *dat);
    if (comparison.files.size() != disc.files.size()) {
        std::abort();
    }
    for (const check::FileMatch& match : comparison.files) {
        if (match.rom.has_value() != (match.verdict != check::DatVerdict::NotInDat) ||
            (match.rom && *match.rom >= dat->roms.size())) {
            std::abort();
        }
    }
}

void check_image(std::span<const std::uint8_t> bytes)
{
    const std::size_t sectors = bytes.size() / 2352;
    if (sectors == 0) {
        return;
    }
    auto image = image_from_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + sectors * 2352));
    if (!image) {
        std::abort(); // whole sectors always make a raw image
    }
    const check::DiscCheck disc = check::check_disc(*image, "fuzz.bin");
    const check::TrackCheck& track = disc.files.at(0).tracks.at(0);
    if (track.failing_sectors > track.sectors) {
        std::abort();
    }
    for (const std::vector<check::LbaRange>& ranges : track.failures) {
        LBA next = 0;
        for (const check::LbaRange& range : ranges) {
            if (range.first < next || range.last < range.first || range.last >= sectors) {
                std::abort();
            }
            next = range.last + 2; // ranges never touch: touching ones are one
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        check_dat(rest);
    } else {
        check_image(rest);
    }
    return 0;
}
