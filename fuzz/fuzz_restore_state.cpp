// Restores fuzzer bytes as a snapshot onto a player in the middle of a small disc. Byte 0 picks how:
// even, the bytes as they are (header, CRC and all); odd, the rest sealed as the payload of a
// snapshot of this disc, so that the payload reader sees them. A refused snapshot must leave the
// player exactly as it was; an accepted one must play on.
#include "core/common/log.hpp"
#include "core/player/player.hpp"
#include "fuzz/restore_state_disc.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <spdlog/sinks/null_sink.h>

namespace {

struct Fixture {
    marvex::Player player;
    marvex::DiscIdentity disc;
    std::vector<std::uint8_t> baseline;
};

Fixture& fixture()
{
    static Fixture f = [] {
        Fixture made;
        marvex::DiscImage image = marvex::fuzz::restore_state_disc();
        made.disc = marvex::identify_disc(image);
        made.player.load_image(std::move(image));
        for (int i = 0; i < marvex::fuzz::kRestoreStateLeadFrames; ++i) {
            made.player.step_frame();
        }
        made.baseline = made.player.save_state();
        return made;
    }();
    return f;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    marvex::player_log()->sinks().clear();
    marvex::player_log()->sinks().push_back(std::make_shared<spdlog::sinks::null_sink_mt>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    Fixture& f = fixture();
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    const std::vector<std::uint8_t> bytes =
        (data[0] & 1) != 0 ? marvex::seal_snapshot(f.disc, rest) : std::vector<std::uint8_t>(rest.begin(), rest.end());
    if (!f.player.restore_state(bytes)) {
        if (f.player.save_state() != f.baseline) {
            std::abort(); // a refused snapshot changed the player
        }
        return 0;
    }
    for (int i = 0; i < 20; ++i) {
        f.player.set_buttons(marvex::ButtonSet::only(static_cast<marvex::PlaydiaButton>(i % 8)));
        f.player.step_frame();
    }
    if (!f.player.restore_state(f.baseline)) {
        std::abort();
    }
    return 0;
}
