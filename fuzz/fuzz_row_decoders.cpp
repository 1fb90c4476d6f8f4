// The row decoders against the one-code-at-a-time reference: the portable table's, the one in use
// (AVX2 where the processor has it, summing basis images where it also has FMA) and the AVX2 one
// that the summing one hands large quantisers to must leave exactly what the reference leaves.
//
// Byte 0 even: the rest is a picture packet, decoded whole by each table onto the same starting
// planes; the results (error kinds included) and the planes, complete or as far as a failure got,
// must be equal. Byte 0 odd: one macroblock row straight to the row decoders, past the header's
// checks: byte 1 the row (mod 27), byte 2 the bits to skip first (mod 8) and, in bit 3, whether the
// scale is small (1 to 4, where real pictures are and the summing decoder's range), byte 3 the
// quantiser scale (0 taken as 1; mod 4 plus 1 when small), 32 bytes of luma and chroma matrices,
// then the row's bits; result, reader position, the bits that follow and the planes must be equal.
#include "core/video/ak8000/block.hpp"
#include "core/video/ak8000/picture.hpp"
#include "core/video/structure/bit_reader.hpp"
#include "core/video/video_dsp.hpp"
#include "core/video/x86/block_avx2.hpp"
#include "tests/support/row_decoder_reference.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace {

using marvex::BitReader;
using marvex::Planes;
using marvex::VideoDsp;

struct Outcome {
    bool ok = false;
    marvex::PictureError error{};
    std::uint64_t position = 0;
    std::uint64_t next = 0;
};

template <class T> Outcome outcome_of(const T& result, const BitReader& reader)
{
    return Outcome{static_cast<bool>(result), result ? marvex::PictureError{} : result.error(), reader.position(),
                   marvex::test::next_bits(reader)};
}

bool same(const Outcome& a, const Outcome& b)
{
    return a.ok == b.ok && a.error == b.error && a.position == b.position && a.next == b.next;
}

bool same(const Planes& a, const Planes& b)
{
    return a.luma == b.luma && a.cb == b.cb && a.cr == b.cr;
}

// Planes that start as something other than zeros, so that a sample a decoder forgot stands out.
const Planes& start_planes()
{
    static const Planes planes = [] {
        Planes p;
        std::uint32_t state = 1;
        for (auto* plane : {&p.luma, &p.cb, &p.cr}) {
            for (std::int32_t& sample : *plane) {
                state = state * 1664525u + 1013904223u;
                sample = static_cast<std::int32_t>(state >> 8);
            }
        }
        return p;
    }();
    return planes;
}

struct Run {
    Outcome outcome;
    Planes planes;
};

void decode_packet(std::span<const std::uint8_t> packet, const VideoDsp& dsp, Run& run)
{
    run.planes = start_planes();
    const auto result = marvex::ak8000::decode_picture(packet, run.planes, dsp);
    run.outcome = Outcome{static_cast<bool>(result), result ? marvex::PictureError{} : result.error(), 0, 0};
}

void decode_row(std::span<const std::uint8_t> input, const VideoDsp& dsp, Run& run)
{
    const int row = input[1] % marvex::kMacroblockRows;
    const unsigned lead = input[2] % 8;
    const bool small_scale = (input[2] & 8) != 0;
    std::array<std::uint8_t, 16> luma{};
    std::array<std::uint8_t, 16> chroma{};
    std::copy_n(input.begin() + 4, 16, luma.begin());
    std::copy_n(input.begin() + 20, 16, chroma.begin());
    const auto scale = small_scale ? static_cast<std::uint8_t>(input[3] % 4 + 1) : std::max<std::uint8_t>(input[3], 1);
    const auto quantisers = marvex::ak8000::make_quantisers(scale, luma, chroma);
    BitReader reader(input.subspan(36));
    reader.skip(std::min<std::uint64_t>(lead, reader.remaining()));
    run.planes = start_planes();
    const auto result = dsp.decode_row(reader, row, quantisers, run.planes);
    run.outcome = outcome_of(result, reader);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const std::span<const std::uint8_t> input(data, size);
    const bool row_mode = (input[0] & 1) != 0;
    if (row_mode && size < 36) {
        return 0;
    }
    static Run reference;
    static Run candidate;
    const auto run = [&](const VideoDsp& dsp, Run& into) {
        if (row_mode) {
            decode_row(input, dsp, into);
        } else {
            decode_packet(input.subspan(1), dsp, into);
        }
    };
    static const VideoDsp avx2 = [] {
        VideoDsp dsp = marvex::video_dsp();
#if MARVEX_VIDEO_AVX2
        if (marvex::x86::has_avx2()) {
            dsp.decode_row = marvex::ak8000::x86::decode_row_avx2;
        }
#endif
        return dsp;
    }();
    run(marvex::test::reference_video_dsp(), reference);
    for (const VideoDsp* dsp : {&marvex::portable_video_dsp(), &marvex::video_dsp(), &avx2}) {
        run(*dsp, candidate);
        if (!same(reference.outcome, candidate.outcome) || !same(reference.planes, candidate.planes)) {
            __builtin_trap(); // a row decoder disagrees with the reference
        }
    }
    return 0;
}
