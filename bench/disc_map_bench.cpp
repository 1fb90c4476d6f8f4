// The disc map of a 700 MB raw image once it is loaded: a stream of pictures (ten sectors each),
// sound every eighth sector and a command every 2,000 sectors (forward jumps, choices, loops).
// It reads only subheaders and command payloads, so it should take well under a second.
#include "core/common/interactive_command.hpp"
#include "core/common/xa_sector.hpp"
#include "core/map/disc_map.hpp"

#include <benchmark/benchmark.h>

#include <cstring>

namespace marvex {
namespace {

constexpr std::size_t kSectors = 700u * 1000 * 1000 / xa::kSectorBytes; // 297,619 sectors

void put_sector(std::uint8_t* sector, std::uint8_t channel, std::uint8_t submode, std::uint8_t marker)
{
    sector[xa::kModeByte] = 2;
    sector[xa::kFileByte] = 1;
    sector[xa::kChannelByte] = channel;
    sector[xa::kSubmodeByte] = submode;
    sector[xa::kUserData] = marker;
}

void put_destination(std::uint8_t* sector, std::size_t index, LBA lba)
{
    const Msf msf = lba_to_msf(lba);
    std::uint8_t* at = sector + xa::kUserData + destination_offset(index);
    at[0] = msf.m;
    at[1] = msf.s;
    at[2] = msf.f;
}

// One command every 2,000 sectors, by turns a forward jump, a choice and a loop.
void put_command(std::uint8_t* sector, LBA lba)
{
    constexpr std::uint8_t kData = xa::kSubmodeData | xa::kSubmodeRealTime;
    put_sector(sector, 0, kData | xa::kSubmodeEndOfRecord, xa::kMarkerPictureEnd);
    const LBA next = std::min<LBA>(lba + 1000, kSectors - 1) / 5 * 5;
    switch (lba / 2000 % 3) {
    case 0:
        sector[xa::kUserData + kCommandCodeByte] = static_cast<std::uint8_t>(CommandCode::Jump);
        put_destination(sector, 0, next);
        break;
    case 1:
        sector[xa::kUserData + kCommandCodeByte] = static_cast<std::uint8_t>(CommandCode::Choice);
        put_destination(sector, 3, next);
        put_destination(sector, 4, lba / 5 * 5 - 1000);
        break;
    default:
        sector[xa::kUserData + kCommandCodeByte] = static_cast<std::uint8_t>(CommandCode::Jump);
        put_destination(sector, 0, lba - 995);
        break;
    }
}

DiscImage long_disc()
{
    std::vector<std::uint8_t> bytes(kSectors * xa::kSectorBytes, 0);
    constexpr std::uint8_t kData = xa::kSubmodeData | xa::kSubmodeRealTime;
    for (LBA lba = 0; lba < kSectors; ++lba) {
        std::uint8_t* sector = bytes.data() + std::size_t{lba} * xa::kSectorBytes;
        if (lba % 2000 == 1999) {
            put_command(sector, lba);
        } else if (lba % 8 == 0) {
            put_sector(sector, 1, xa::kSubmodeAudio | xa::kSubmodeForm2 | xa::kSubmodeRealTime, 0);
        } else {
            put_sector(sector, 0, kData, lba % 10 == 9 ? xa::kMarkerPictureEnd : xa::kMarkerPictureData);
        }
    }
    auto image = image_from_bytes(std::move(bytes));
    return std::move(*image);
}

void BM_MapLongDisc(benchmark::State& state)
{
    SectorStream stream;
    stream.load(long_disc());
    std::size_t segments = 0;
    for (auto _ : state) {
        const DiscMap map = map_disc(stream);
        segments = map.segments.size();
        benchmark::DoNotOptimize(segments);
    }
    state.counters["sectors"] = static_cast<double>(kSectors);
    state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_MapLongDisc)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace marvex

BENCHMARK_MAIN();
