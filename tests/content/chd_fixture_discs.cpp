// Writes the discs behind the committed CHD fixtures as sheets and track files into a folder, for
// tests/data/chd/make.sh to compress with chdman: chd_fixture_discs DIR
#include "tests/support/chd_discs.hpp"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: chd_fixture_discs DIR\n", stderr);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    marvex::test::write_bin_tracks(dir, marvex::test::chd_single_track_disc(), "single");
    marvex::test::write_bin_tracks(dir, marvex::test::chd_multi_track_disc(), "multi");
    return 0;
}
