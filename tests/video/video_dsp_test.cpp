// Every entry of the picture path's table (VideoDsp) against its portable version: the same inputs,
// random ones from fixed seeds and the edges of each entry's domain, go to both, and every output
// and every piece of state they leave must be equal. The per-architecture versions are compared on
// processors that can run them; elsewhere those comparisons are skipped, with a message saying so.
#include "core/video/ak8000/block.hpp"
#include "core/video/ak8000/picture.hpp"
#include "core/video/colour.hpp"
#include "core/video/video_dsp.hpp"
#include "core/video/x86/block_avx2.hpp"
#include "core/video/x86/block_sums_avx2.hpp"
#include "core/video/x86/video_dsp_x86.hpp"
#include "tests/support/picture_disc.hpp"
#include "tests/support/picture_encoder.hpp"
#include "tests/support/row_decoder_reference.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace marvex {
namespace {

using ak8000::Quantisers;
using ak8000::detail::ColumnBlock;
using test::BitWriter;
using test::CodedBlock;

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// A table to compare with the portable one, and its name in messages.
struct Candidate {
    const char* name;
    VideoDsp dsp;
};

// The per-architecture tables this processor can run, the one in use last.
std::vector<Candidate> runnable_candidates()
{
    std::vector<Candidate> candidates;
#if MARVEX_VIDEO_AVX2
    if (x86::has_avx2()) {
        VideoDsp dsp;
        init_video_dsp_portable(dsp);
        x86::init_video_dsp_x86(dsp);
        if (dsp.decode_row != ak8000::x86::decode_row_avx2) {
            // With FMA the row decoder sums basis images, and hands pictures outside the range where
            // that is exact to the AVX2 one, which is compared on its own as well.
            VideoDsp fallback = dsp;
            fallback.decode_row = ak8000::x86::decode_row_avx2;
            candidates.push_back({"avx2", fallback});
            candidates.push_back({"avx2 with fma", dsp});
        } else {
            candidates.push_back({"avx2", dsp});
        }
    }
#endif
    return candidates;
}

// Index of the first element where a and b differ (or the shorter length), -1 when equal.
template <class T> std::ptrdiff_t first_difference(const std::vector<T>& a, const std::vector<T>& b)
{
    if (a == b) {
        return -1;
    }
    if (a.size() != b.size()) {
        return static_cast<std::ptrdiff_t>(std::min(a.size(), b.size()));
    }
    const auto where = std::mismatch(a.begin(), a.end(), b.begin());
    return where.first == a.end() ? -1 : where.first - a.begin();
}

const std::vector<std::vector<std::uint8_t>>& sample_packets()
{
    static const auto packets = [] {
        const auto image = test::read_file(std::string(MARVEX_TEST_DATA_DIR) + "/slideshow/slideshow.bin");
        return test::picture_packets_of_disc(image);
    }();
    return packets;
}

Planes random_planes(std::mt19937& random)
{
    std::uniform_int_distribution<std::int32_t> any(kInt32Min, kInt32Max);
    Planes planes;
    for (auto* plane : {&planes.luma, &planes.cb, &planes.cr}) {
        std::generate(plane->begin(), plane->end(), [&] { return any(random); });
    }
    return planes;
}

// ---- decode_row ----

// What a row decoder leaves: its result, the reader and the planes.
struct RowOutcome {
    bool ok = false;
    PictureError error{};
    std::uint64_t position = 0;
    // The 64 bits that follow (fewer at the end of the data), read through the reader: the state
    // the next read sees. (The window's bits past those it promises may differ between decoders
    // that consume in different steps, and are never read.)
    std::uint64_t next = 0;
};

RowOutcome run_row(VideoDsp::DecodeRow decode_row, BitReader reader, int row, const Quantisers& quantisers,
                   Planes& planes)
{
    const auto result = decode_row(reader, row, quantisers, planes);
    return RowOutcome{static_cast<bool>(result), result ? PictureError{} : result.error(), reader.position(),
                      test::next_bits(reader)};
}

// Runs both row decoders from the same reader and planes, and compares what they leave. The two
// sets of planes are kept from run to run, so that copying the start into them allocates nothing.
class RowComparison {
public:
    RowComparison(const VideoDsp& portable, const VideoDsp& candidate) : m_portable(portable), m_candidate(candidate) {}

    // True when the portable row decoder succeeded.
    bool expect_same(const BitReader& reader, int row, const Quantisers& quantisers, const Planes& start,
                     const std::string& what)
    {
        m_expected = start;
        m_actual = start;
        const RowOutcome a = run_row(m_portable.decode_row, reader, row, quantisers, m_expected);
        const RowOutcome b = run_row(m_candidate.decode_row, reader, row, quantisers, m_actual);
        EXPECT_EQ(a.ok, b.ok) << what;
        EXPECT_EQ(a.error, b.error) << what;
        EXPECT_EQ(a.position, b.position) << what;
        EXPECT_EQ(a.next, b.next) << what;
        EXPECT_EQ(first_difference(m_expected.luma, m_actual.luma), -1) << what << ": first differing luma sample";
        EXPECT_EQ(first_difference(m_expected.cb, m_actual.cb), -1) << what << ": first differing Cb sample";
        EXPECT_EQ(first_difference(m_expected.cr, m_actual.cr), -1) << what << ": first differing Cr sample";
        return a.ok;
    }

private:
    const VideoDsp& m_portable;
    const VideoDsp& m_candidate;
    Planes m_expected;
    Planes m_actual;
};

// A row's 186 blocks after `lead` bits of other data, padded to a byte and followed by `tail`
// bytes of 0xFF (with none, the row ends within the last byte, so the decoders' end checks run).
std::vector<std::uint8_t> row_stream(const std::vector<CodedBlock>& blocks, unsigned lead, std::size_t tail,
                                     test::EscapeUse escapes)
{
    BitWriter bits;
    bits.put(0x2AAAAAAAu, lead);
    for (const CodedBlock& block : blocks) {
        test::write_block(bits, block, escapes);
    }
    bits.pad_to_byte();
    std::vector<std::uint8_t> bytes = bits.take();
    bytes.insert(bytes.end(), tail, 0xFF);
    return bytes;
}

BitReader reader_after(const std::vector<std::uint8_t>& bytes, unsigned lead)
{
    BitReader reader(bytes);
    reader.skip(lead);
    return reader;
}

constexpr std::size_t kRowBlocks = 31 * test::kBlocksPerMacroblock;

// How the coefficients of a generated row are drawn.
enum class RowKind { Random, Extreme, DcOnly, FirstRowOnly, FirstColumnOnly, Empty };

const char* name_of(RowKind kind)
{
    constexpr const char* kNames[] = {"random", "extreme", "DC only", "first row only", "first column only", "empty"};
    return kNames[static_cast<int>(kind)];
}

std::vector<CodedBlock> row_blocks(RowKind kind, std::mt19937& random)
{
    std::uniform_int_distribution<int> count(0, 16);
    std::uniform_int_distribution<int> position(0, 15);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_int_distribution<int> small(-3, 3);
    std::uniform_int_distribution<int> escape(-512, 511);
    const auto level = [&] {
        const int value = pick(random) < 80 ? small(random) : escape(random);
        return value == 0 ? 1 : value;
    };
    std::vector<CodedBlock> blocks(kRowBlocks, CodedBlock{});
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        CodedBlock& block = blocks[b];
        switch (kind) {
        case RowKind::Random:
            for (int i = count(random); i > 0; --i) {
                block[position(random)] = level();
            }
            break;
        case RowKind::Extreme:
            // Every coefficient at the ends of the escape range: the largest dequantised values and
            // DC predictors.
            for (int k = 0; k < 16; ++k) {
                block[k] = (k + b) % 2 ? 511 : -512;
            }
            break;
        case RowKind::DcOnly:
            block[0] = level();
            break;
        case RowKind::FirstRowOnly:
            for (int k = 0; k < 4; ++k) {
                block[k] = pick(random) < 50 ? level() : 0;
            }
            break;
        case RowKind::FirstColumnOnly:
            for (int k = 0; k < 16; k += 4) {
                block[k] = pick(random) < 50 ? level() : 0;
            }
            break;
        case RowKind::Empty:
            break;
        }
    }
    return blocks;
}

// How a generated row's quantisers are drawn: any header bytes; the largest there are; any matrices
// with a scale of at most 4, which real pictures resemble; or the largest uniform steps (28 x 151)
// for which the summing row decoder finds its sums exact, where its range ends.
enum class QuantiserRange { Any, Largest, Small, SumsEdge };

Quantisers random_quantisers(std::mt19937& random, QuantiserRange range)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> small_scale(1, 4);
    std::array<std::uint8_t, 16> luma{};
    std::array<std::uint8_t, 16> chroma{};
    const auto entry = [&]() -> std::uint8_t {
        switch (range) {
        case QuantiserRange::Largest:
            return 255;
        case QuantiserRange::SumsEdge:
            return 28;
        default:
            return static_cast<std::uint8_t>(byte(random));
        }
    };
    for (int k = 0; k < 16; ++k) {
        luma[k] = entry();
        chroma[k] = entry();
    }
    int scale = 255;
    if (range == QuantiserRange::Any) {
        scale = std::max(1, byte(random));
    } else if (range == QuantiserRange::Small) {
        scale = small_scale(random);
    } else if (range == QuantiserRange::SumsEdge) {
        scale = 151;
    }
    return ak8000::make_quantisers(static_cast<std::uint8_t>(scale), luma, chroma);
}

void compare_decode_row(const VideoDsp& portable, const VideoDsp& candidate)
{
    std::mt19937 random(1);
    RowComparison comparison(portable, candidate);
    const RowKind kinds[] = {RowKind::Random,       RowKind::Extreme,         RowKind::DcOnly,
                             RowKind::FirstRowOnly, RowKind::FirstColumnOnly, RowKind::Empty};
    const unsigned leads[] = {0, 1, 3, 7, 13, 31};
    int trial = 0;
    for (const RowKind kind : kinds) {
        for (const unsigned lead : leads) {
            ++trial;
            const int row = trial % kMacroblockRows;
            // Extreme rows take the largest quantisers and the edge of the summing decoder's range in
            // turn, the others any quantisers and small ones.
            const bool second = trial % 2 == 0;
            const QuantiserRange range = kind == RowKind::Extreme
                                             ? (second ? QuantiserRange::SumsEdge : QuantiserRange::Largest)
                                             : (second ? QuantiserRange::Small : QuantiserRange::Any);
            const Quantisers quantisers = random_quantisers(random, range);
            const auto blocks = row_blocks(kind, random);
            const Planes start = random_planes(random);
            const auto escapes = trial % 2 ? test::EscapeUse::Always : test::EscapeUse::WhenNeeded;
            const auto bytes = row_stream(blocks, lead, trial % 3 ? 64 : 0, escapes);
            const std::string what =
                std::string(name_of(kind)) + " row, lead " + std::to_string(lead) + ", row " + std::to_string(row);
            ASSERT_TRUE(comparison.expect_same(reader_after(bytes, lead), row, quantisers, start, what))
                << what << ": the generated row must decode";

            // The same row cut short: every cut leaves a field that crosses the end, so both fail.
            const std::size_t whole = bytes.size() - (trial % 3 ? 64 : 0);
            for (std::size_t cut = (lead + 7) / 8; cut + 1 < whole; cut += std::max<std::size_t>(1, whole / 23)) {
                const std::vector<std::uint8_t> shorter(bytes.begin(),
                                                        bytes.begin() + static_cast<std::ptrdiff_t>(cut));
                EXPECT_FALSE(comparison.expect_same(reader_after(shorter, lead), row, quantisers, start,
                                                    what + ", cut at byte " + std::to_string(cut)))
                    << what << ": a cut row must fail";
            }
        }
    }

    // Bytes that are no row at all: invalid codes, runs past the block end, data ending mid-field.
    std::uniform_int_distribution<int> byte(0, 255);
    const Planes garbage_start = random_planes(random);
    for (int garbage = 0; garbage < 40; ++garbage) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(8 + 97 * garbage));
        std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<std::uint8_t>(byte(random)); });
        const QuantiserRange range = garbage % 2 ? QuantiserRange::Any : QuantiserRange::Small;
        comparison.expect_same(BitReader(bytes), garbage % kMacroblockRows, random_quantisers(random, range),
                               garbage_start, "random bytes " + std::to_string(garbage));
    }

    // Every row of every picture of the sample disc, each row decoder on its own planes throughout.
    for (std::size_t i = 0; i < sample_packets().size(); ++i) {
        const auto& packet = sample_packets()[i];
        BitReader reader(packet);
        const auto header = read_picture_header(reader, packet);
        ASSERT_TRUE(header) << "sample picture " << i;
        const Quantisers quantisers = ak8000::make_quantisers(header->scale, header->luma, header->chroma);
        Planes expected;
        Planes actual;
        for (int row = 0; row < kMacroblockRows; ++row) {
            ASSERT_TRUE(read_row_marker(reader, row)) << "sample picture " << i << " row " << row;
            const BitReader start = reader;
            const RowOutcome a = run_row(portable.decode_row, start, row, quantisers, expected);
            const RowOutcome b = run_row(candidate.decode_row, start, row, quantisers, actual);
            ASSERT_TRUE(a.ok && b.ok) << "sample picture " << i << " row " << row;
            ASSERT_EQ(a.position, b.position) << "sample picture " << i << " row " << row;
            reader.skip(a.position - start.position());
        }
        ASSERT_EQ(first_difference(expected.luma, actual.luma), -1) << "sample picture " << i;
        ASSERT_EQ(first_difference(expected.cb, actual.cb), -1) << "sample picture " << i;
        ASSERT_EQ(first_difference(expected.cr, actual.cr), -1) << "sample picture " << i;
    }
}

// The row decoders in the tables read short codes in groups; the reference reads one code at a time.
// Every row decoder leaves exactly what the reference leaves: result, reader and planes.
TEST(GroupedCodeLookup, EveryRowDecoderReadsWhatTheOneCodeReferenceReads)
{
    const std::vector<Candidate> tables = [] {
        std::vector<Candidate> all{{"portable", portable_video_dsp()}};
        for (const Candidate& candidate : runnable_candidates()) {
            all.push_back(candidate);
        }
        return all;
    }();
    for (const Candidate& table : tables) {
        SCOPED_TRACE(table.name);
        ASSERT_NE(table.dsp.decode_row, test::reference_video_dsp().decode_row);
        compare_decode_row(test::reference_video_dsp(), table.dsp);
    }
}

#if MARVEX_VIDEO_AVX2
// The summing row decoder's range: the edge the row comparisons use lies inside it, the next scale
// outside, and the largest quantisers far outside (those pictures go to the AVX2 row decoder).
TEST(SummingRowDecoder, TakesThePicturesWhoseSumsADoubleHoldsExactly)
{
    std::mt19937 random(3);
    const Quantisers edge = random_quantisers(random, QuantiserRange::SumsEdge);
    EXPECT_TRUE(ak8000::x86::sums_are_exact(edge.luma_step));
    std::array<std::uint8_t, 16> matrix{};
    matrix.fill(28);
    EXPECT_FALSE(ak8000::x86::sums_are_exact(ak8000::make_quantisers(152, matrix, matrix).luma_step));
    EXPECT_FALSE(ak8000::x86::sums_are_exact(random_quantisers(random, QuantiserRange::Largest).luma_step));
    for (int trial = 0; trial < 20; ++trial) {
        const Quantisers small = random_quantisers(random, QuantiserRange::Small);
        EXPECT_TRUE(ak8000::x86::sums_are_exact(small.luma_step) && ak8000::x86::sums_are_exact(small.chroma_step))
            << "trial " << trial;
    }
}

// A block whose sums need more than 53 bits: levels at the ends of the escape range in scan order,
// the largest quantisers (every step 65,025). Summed in double precision its luma sample (0, 1) would
// come out 552,712, one below what the transform gives; every table decodes what the reference does.
TEST(SummingRowDecoder, PicturesOutsideItsRangeStillDecodeExactly)
{
    constexpr std::array<int, 16> kScanLevels{511, 511,  511,  511, 511, -146, 173,  -315,
                                              -34, -410, -303, -18, -10, 386,  -337, -188};
    test::PictureContent content;
    content.scale = 255;
    content.luma_q.fill(255);
    content.chroma_q.fill(255);
    for (unsigned n = 0; n < 16; ++n) {
        content.block(0, 0, 0)[ak8000::kZigzag[n]] = kScanLevels[n];
    }
    const auto packet = test::encode_picture(content);
    Planes expected;
    ASSERT_TRUE(decode_picture(packet, expected, test::reference_video_dsp()));
    EXPECT_EQ(expected.luma[1], 552713);
    for (const Candidate& candidate : runnable_candidates()) {
        Planes actual;
        ASSERT_TRUE(decode_picture(packet, actual, candidate.dsp)) << candidate.name;
        EXPECT_EQ(first_difference(expected.luma, actual.luma), -1) << candidate.name;
    }
}
#endif

// ---- transform ----

// Scan positions 0, 1, 5, 6 hold the first coefficient row; 0, 2, 3, 9 the first column.
constexpr unsigned kShapes[] = {0x0001, 0x0063, 0x020D, 0xFFFF};

// A block whose coefficients sit at the scan positions of `coded` (the DC always), drawn by `draw`.
template <class Draw> ColumnBlock block_at(unsigned coded, Draw&& draw)
{
    ColumnBlock block;
    for (unsigned n = 0; n < 16; ++n) {
        if (n == 0 || (coded >> n & 1u)) {
            block.x[ak8000::detail::column_index(ak8000::kZigzag[n])] = draw();
        }
    }
    return block;
}

// The samples at stride `stride` in a buffer that starts and ends with untouched guard samples.
std::vector<std::int32_t> run_transform(VideoDsp::Transform transform, const ColumnBlock& block, unsigned coded,
                                        std::ptrdiff_t stride)
{
    constexpr std::ptrdiff_t kGuard = 8;
    std::vector<std::int32_t> out(static_cast<std::size_t>(2 * kGuard + 3 * stride + 4), 0x5A5A5A5A);
    transform(block, coded, out.data() + kGuard, stride);
    return out;
}

void expect_same_transform(const VideoDsp& portable, const VideoDsp& candidate, const ColumnBlock& block,
                           unsigned coded, const std::string& what)
{
    for (const std::ptrdiff_t stride :
         {std::ptrdiff_t{4}, std::ptrdiff_t{Planes::kChromaWidth}, std::ptrdiff_t{Planes::kLumaWidth}}) {
        EXPECT_EQ(first_difference(run_transform(portable.transform, block, coded, stride),
                                   run_transform(candidate.transform, block, coded, stride)),
                  -1)
            << what << ", stride " << stride;
    }
}

void compare_transform(const VideoDsp& portable, const VideoDsp& candidate)
{
    std::mt19937 random(2);
    constexpr std::int32_t kLargestDc = 16384 * 255 * 255;
    std::uniform_int_distribution<std::int32_t> small(-600, 600);
    std::uniform_int_distribution<std::int32_t> packet(-kLargestDc, kLargestDc);
    std::uniform_int_distribution<std::int32_t> any(kInt32Min, kInt32Max);
    std::uniform_int_distribution<unsigned> mask(0, 0xFFFF);
    std::uniform_int_distribution<int> pick(0, 9);
    const std::int32_t extremes[] = {kInt32Min, kInt32Max, kInt32Min + 1, -1, 0, 1, kLargestDc, -kLargestDc};
    std::uniform_int_distribution<std::size_t> extreme(0, std::size(extremes) - 1);

    for (const unsigned shape : kShapes) {
        for (int trial = 0; trial < 1500; ++trial) {
            // A coded coefficient may still be 0 (an escape of level 0).
            const unsigned coded = (mask(random) & shape) | 1u;
            const int source = trial % 4;
            const ColumnBlock block = block_at(coded, [&] {
                if (pick(random) == 0) {
                    return 0;
                }
                switch (source) {
                case 0:
                    return small(random);
                case 1:
                    return packet(random);
                case 2:
                    return any(random);
                default:
                    return extremes[extreme(random)];
                }
            });
            expect_same_transform(portable, candidate, block, coded,
                                  "shape " + std::to_string(shape) + ", trial " + std::to_string(trial));
        }
        // Every coded coefficient at the same extreme.
        for (const std::int32_t value : extremes) {
            expect_same_transform(portable, candidate, block_at(shape, [&] { return value; }), shape,
                                  "shape " + std::to_string(shape) + ", all " + std::to_string(value));
        }
    }
    // One coefficient alone at each scan position, at each extreme, with and without a DC.
    for (unsigned n = 1; n < 16; ++n) {
        for (const std::int32_t value : extremes) {
            for (const std::int32_t dc : {0, kInt32Max}) {
                ColumnBlock block;
                block.x[0] = dc;
                block.x[ak8000::detail::column_index(ak8000::kZigzag[n])] = value;
                expect_same_transform(portable, candidate, block, 1u | 1u << n,
                                      "scan position " + std::to_string(n) + " = " + std::to_string(value));
            }
        }
    }
}

// ---- to_rgb_narrow ----

// Runs both conversions after the same bytes already in the frame; true when the portable one
// found every chroma row narrow.
bool expect_same_rgb(const VideoDsp& portable, const VideoDsp& candidate, const Planes& planes, const std::string& what)
{
    RgbFrame expected{1, 2, 3};
    expected.reserve(expected.size() + kRgbFrameBytes); // as to_rgb_frame does: no reallocation
    RgbFrame actual = expected;
    actual.reserve(expected.capacity());
    const bool narrow = portable.to_rgb_narrow(planes, expected);
    EXPECT_EQ(candidate.to_rgb_narrow(planes, actual), narrow) << what;
    EXPECT_EQ(first_difference(expected, actual), -1) << what << ": first differing byte";
    return narrow;
}

Planes uniform_planes(std::int32_t luma, std::int32_t cb, std::int32_t cr)
{
    Planes planes;
    std::fill(planes.luma.begin(), planes.luma.end(), luma);
    std::fill(planes.cb.begin(), planes.cb.end(), cb);
    std::fill(planes.cr.begin(), planes.cr.end(), cr);
    return planes;
}

void compare_to_rgb_narrow(const VideoDsp& portable, const VideoDsp& candidate)
{
    constexpr std::int32_t kNarrowMost = jfif::kNarrowChromaLimit - 1;
    constexpr std::int32_t kLumaMost = (1 << 27) - 1; // beyond any decoded sample

    // Random planes: values real pictures hold, luma beyond 16 bits, chroma at the narrow limit.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_int_distribution<std::int32_t> usual(-300, 300);
    std::uniform_int_distribution<std::int32_t> luma_far(-kLumaMost, kLumaMost);
    std::uniform_int_distribution<std::int32_t> chroma_far(-kNarrowMost, kNarrowMost);
    for (int trial = 0; trial < 6; ++trial) {
        Planes planes;
        const auto draw = [&](std::uniform_int_distribution<std::int32_t>& far, std::int32_t most) {
            const int roll = pick(random);
            return roll < 70 ? usual(random) : (roll < 90 ? far(random) : (roll % 2 ? most : -most));
        };
        std::generate(planes.luma.begin(), planes.luma.end(), [&] { return draw(luma_far, kLumaMost); });
        for (auto* plane : {&planes.cb, &planes.cr}) {
            std::generate(plane->begin(), plane->end(), [&] { return draw(chroma_far, kNarrowMost); });
        }
        EXPECT_TRUE(expect_same_rgb(portable, candidate, planes, "random planes " + std::to_string(trial)));
    }

    // Uniform planes that saturate every component one way or the other, or land on 0 and 255.
    for (const std::int32_t luma : {-kLumaMost, -129, -128, 127, 128, kLumaMost}) {
        for (const std::int32_t chroma : {-kNarrowMost, -1, 0, 1, kNarrowMost}) {
            const std::string what = "luma " + std::to_string(luma) + ", chroma " + std::to_string(chroma);
            EXPECT_TRUE(expect_same_rgb(portable, candidate, uniform_planes(luma, chroma, -chroma), what));
            EXPECT_TRUE(expect_same_rgb(portable, candidate, uniform_planes(luma, chroma, chroma), what));
        }
    }

    // One chroma sample outside the narrow range, at the ends of a row and of the picture: both
    // stop at that chroma row with the rows before it written.
    const int columns[] = {0, 7, 8, 115, 116, 123};
    const int rows[] = {0, 107};
    for (const std::int32_t wide : {jfif::kNarrowChromaLimit, -jfif::kNarrowChromaLimit, kInt32Max, kInt32Min}) {
        for (const bool in_cb : {true, false}) {
            for (const int row : rows) {
                for (const int column : columns) {
                    Planes planes = uniform_planes(20, 5, -5);
                    (in_cb ? planes.cb : planes.cr)[static_cast<std::size_t>(row * Planes::kChromaWidth + column)] =
                        wide;
                    EXPECT_FALSE(expect_same_rgb(portable, candidate, planes,
                                                 std::string(in_cb ? "Cb " : "Cr ") + std::to_string(wide) + " at " +
                                                     std::to_string(column) + "," + std::to_string(row)));
                }
            }
        }
    }

    // The sample disc's pictures.
    Planes planes;
    for (std::size_t i = 0; i < sample_packets().size(); ++i) {
        ASSERT_TRUE(decode_picture(sample_packets()[i], planes, portable)) << "sample picture " << i;
        EXPECT_TRUE(expect_same_rgb(portable, candidate, planes, "sample picture " + std::to_string(i)));
    }
}

// ---- rgb_to_pixels ----

void expect_same_pixels(const VideoDsp& portable, const VideoDsp& candidate, const std::vector<std::uint8_t>& rgb,
                        const std::string& what)
{
    // Exactly 3 x pixels bytes of input; guard pixels after the output that neither may write.
    const std::size_t pixels = rgb.size() / 3;
    std::vector<std::uint32_t> expected(pixels + 16, 0xA5A5A5A5u);
    std::vector<std::uint32_t> actual = expected;
    portable.rgb_to_pixels(rgb.data(), expected.data(), pixels);
    candidate.rgb_to_pixels(rgb.data(), actual.data(), pixels);
    EXPECT_EQ(first_difference(expected, actual), -1) << what << ": first differing pixel";
}

void compare_rgb_to_pixels(const VideoDsp& portable, const VideoDsp& candidate)
{
    std::mt19937 random(4);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 70; ++n) {
        lengths.push_back(n);
    }
    for (const std::size_t n : {std::size_t{255}, std::size_t{1001}, kPicturePixels - 1, kPicturePixels}) {
        lengths.push_back(n);
    }
    for (const std::size_t n : lengths) {
        std::vector<std::uint8_t> rgb(3 * n);
        std::generate(rgb.begin(), rgb.end(), [&] { return static_cast<std::uint8_t>(byte(random)); });
        expect_same_pixels(portable, candidate, rgb, std::to_string(n) + " random pixels");
        for (const std::uint8_t fill : {std::uint8_t{0x00}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
            expect_same_pixels(portable, candidate, std::vector<std::uint8_t>(3 * n, fill),
                               std::to_string(n) + " pixels of bytes " + std::to_string(fill));
        }
    }
}

// ---- the table ----

struct EntryCase {
    const char* name;
    bool (*same_function)(const VideoDsp& a, const VideoDsp& b);
    void (*compare)(const VideoDsp& portable, const VideoDsp& candidate);
};

void PrintTo(const EntryCase& entry, std::ostream* out)
{
    *out << entry.name;
}

template <auto Entry> bool same_function(const VideoDsp& a, const VideoDsp& b)
{
    return a.*Entry == b.*Entry;
}

constexpr EntryCase kEntries[] = {
    {"decode_row", same_function<&VideoDsp::decode_row>, compare_decode_row},
    {"transform", same_function<&VideoDsp::transform>, compare_transform},
    {"to_rgb_narrow", same_function<&VideoDsp::to_rgb_narrow>, compare_to_rgb_narrow},
    {"rgb_to_pixels", same_function<&VideoDsp::rgb_to_pixels>, compare_rgb_to_pixels},
};
static_assert(sizeof(VideoDsp) == std::size(kEntries) * sizeof(VideoDsp::DecodeRow),
              "every entry of VideoDsp needs its case here");

// Every entry that a per-architecture table replaces gives exactly the portable outputs.
class VideoDspEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(VideoDspEntry, GivesExactlyThePortableOutputs)
{
    const EntryCase& entry = GetParam();
    const auto candidates = runnable_candidates();
    if (candidates.empty()) {
        GTEST_SKIP() << "this processor runs no version of " << entry.name
                     << " but the portable one (no AVX2): nothing to compare";
    }
    for (const Candidate& candidate : candidates) {
        std::printf("comparing the %s %s with the portable one\n", candidate.name, entry.name);
        ASSERT_FALSE(entry.same_function(candidate.dsp, portable_video_dsp()))
            << candidate.name << " does not replace " << entry.name;
        entry.compare(portable_video_dsp(), candidate.dsp);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, VideoDspEntry, testing::ValuesIn(kEntries),
                         [](const testing::TestParamInfo<EntryCase>& entry) { return std::string(entry.param.name); });

// The table in use is the last runnable per-architecture one, or the portable one without any.
TEST(VideoDspInUse, IsTheFastestTableThisProcessorRuns)
{
    const auto candidates = runnable_candidates();
    const VideoDsp& expected = candidates.empty() ? portable_video_dsp() : candidates.back().dsp;
    std::printf("the table in use is the %s one\n", candidates.empty() ? "portable" : candidates.back().name);
    for (const EntryCase& entry : kEntries) {
        EXPECT_TRUE(entry.same_function(video_dsp(), expected)) << entry.name;
    }
}

} // namespace
} // namespace marvex
