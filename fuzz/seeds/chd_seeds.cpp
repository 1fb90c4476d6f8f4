// Seeds of fuzz_chd_load: small CHDs from the test writer, one per codec and layout.
#include "fuzz/seeds/seed_media.hpp"
#include "tests/support/chd_discs.hpp"
#include "tests/support/chd_writer.hpp"

namespace marvex::fuzz {

std::vector<Seed> chd_seeds()
{
    // A few frames of each kind, so that every seed stays small: 21 Mode 2 sectors of the sample
    // disc (4 of them empty), 5 Mode 1 sectors, 7 audio frames after a pregap of 2.
    std::vector<test::BinTrack> tracks = test::chd_multi_track_disc();
    tracks[0].bytes.resize(21 * 2352);
    std::fill(tracks[0].bytes.begin() + 8 * 2352, tracks[0].bytes.begin() + 12 * 2352, std::uint8_t{0});
    tracks[1].bytes.resize(5 * 2352);
    tracks[2].bytes.erase(tracks[2].bytes.begin(), tracks[2].bytes.begin() + 73 * 2352);
    tracks[2].bytes.resize(9 * 2352);
    tracks[2].pregap_frames = 2;
    std::vector<Seed> seeds;
    for (const char* codec : {"none", "cdzl", "cdzs", "cdlz", "cdfl"}) {
        seeds.push_back(
            {std::string("chd_") + codec + ".chd", test::write_chd(tracks, {.codec = codec, .frames_per_hunk = 4})});
    }
    seeds.push_back({"chd_cdzl_one_frame_hunks.chd", test::write_chd(tracks, {.codec = "cdzl", .frames_per_hunk = 1})});
    return seeds;
}

} // namespace marvex::fuzz
