// Speed of picture decoding: decode_picture + to_rgb_frame on the smallest picture, on the sample
// disc's photographs and on a dense picture; and the cost of a frame-cache hit.
//
// `video_bench --dump-ppm DIR [INDEX...]` writes the decoded sample pictures INDEX (default 0 90
// 180 270) as DIR/picture_INDEX.ppm and prints each packet's size, for making JPEGs of the same
// pictures (bench/video_vs_jpeg.sh), then exits.
//
// `video_bench --repeat N PICTURE` runs decode_picture + to_rgb_frame N times on one picture
// (a sample index, `dense` or `minimal`) or on every picture of a raw disc image (a .bin path)
// outside the benchmark framework and prints the CRC-32 of the frames: a fixed amount of work for
// instruction counting (and for timing with `time`), e.g.
// valgrind --tool=callgrind --toggle-collect='marvex::decode_and_convert_once*' video_bench --repeat 10 0
#include "core/common/crc32.hpp"
#include "core/video/ak8000/picture.hpp"
#include "core/video/colour.hpp"
#include "core/video/frame.hpp"
#include "core/video/ppm.hpp"
#include "core/video/video_decoder.hpp"
#include "core/video/video_dsp.hpp"
#include "tests/support/picture_disc.hpp"
#include "tests/support/picture_encoder.hpp"
#include "tests/support/temp_dir.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace marvex {
namespace {

const std::vector<std::vector<std::uint8_t>>& sample_packets()
{
    static const auto packets = [] {
        const auto image = test::read_file(std::string(MARVEX_TEST_DATA_DIR) + "/slideshow/slideshow.bin");
        return test::picture_packets_of_disc(image);
    }();
    return packets;
}

// About 60 KB: most coefficients coded, a share of them as escapes.
std::vector<std::uint8_t> dense_packet()
{
    test::PictureContent content;
    content.scale = 2;
    content.luma_q.fill(3);
    content.chroma_q.fill(4);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> small(-3, 3);
    std::uniform_int_distribution<int> large(-300, 300);
    std::uniform_int_distribution<int> pick(0, 99);
    for (test::CodedBlock& block : content.blocks) {
        for (int k = 0; k < 16; ++k) {
            const int roll = pick(random);
            block[k] = roll < 80 ? small(random) : (roll < 96 ? large(random) : 0);
        }
    }
    return test::encode_picture(content);
}

void set_counters(benchmark::State& state, std::size_t packet_bytes)
{
    state.counters["us_per_picture"] =
        benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["Mpixel_per_s"] =
        benchmark::Counter(static_cast<double>(kPicturePixels) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["packet_bytes"] = static_cast<double>(packet_bytes);
}

void decode_and_convert(benchmark::State& state, const std::vector<std::uint8_t>& packet)
{
    Planes planes;
    for (auto _ : state) {
        if (!decode_picture(packet, planes)) {
            state.SkipWithError("picture failed to decode");
            return;
        }
        RgbFrame frame = to_rgb_frame(planes);
        benchmark::DoNotOptimize(frame.data());
    }
    set_counters(state, packet.size());
}

void BM_MinimalPicture(benchmark::State& state)
{
    decode_and_convert(state, test::encode_picture(test::PictureContent{}));
}
BENCHMARK(BM_MinimalPicture);

void BM_SamplePicture(benchmark::State& state)
{
    decode_and_convert(state, sample_packets().at(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_SamplePicture)->Arg(0)->Arg(90)->Arg(180)->Arg(270);

// Every picture of the sample disc in turn.
void BM_AllSamplePictures(benchmark::State& state)
{
    const auto& packets = sample_packets();
    Planes planes;
    std::size_t next = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto& packet = packets[next];
        next = (next + 1) % packets.size();
        bytes += packet.size();
        if (!decode_picture(packet, planes)) {
            state.SkipWithError("picture failed to decode");
            return;
        }
        RgbFrame frame = to_rgb_frame(planes);
        benchmark::DoNotOptimize(frame.data());
    }
    set_counters(state, state.iterations() ? bytes / state.iterations() : 0);
}
BENCHMARK(BM_AllSamplePictures);

void BM_DensePicture(benchmark::State& state)
{
    decode_and_convert(state, dense_packet());
}
BENCHMARK(BM_DensePicture);

// The stages apart: decoding alone, and colour conversion alone.
void BM_SampleDecodeOnly(benchmark::State& state)
{
    const auto& packet = sample_packets().at(0);
    Planes planes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode_picture(packet, planes));
    }
    set_counters(state, packet.size());
}
BENCHMARK(BM_SampleDecodeOnly);

void BM_ColourConversionOnly(benchmark::State& state)
{
    const auto planes = decode_picture(sample_packets().at(0));
    RgbFrame frame;
    for (auto _ : state) {
        to_rgb_frame(*planes, frame);
        benchmark::DoNotOptimize(frame.data());
    }
    set_counters(state, 0);
}
BENCHMARK(BM_ColourConversionOnly);

// Presenting a frame: its R, G, B bytes into the frame buffer's 32-bit pixels (Arg 0 the portable
// table, 1 the table in use: AVX2 where the processor has it).
void BM_BlitFrame(benchmark::State& state)
{
    const auto planes = decode_picture(sample_packets().at(0));
    const RgbFrame frame = to_rgb_frame(*planes);
    const VideoDsp& dsp = state.range(0) == 0 ? portable_video_dsp() : video_dsp();
    FrameBuffer fb;
    for (auto _ : state) {
        blit_frame(fb, frame, dsp);
        benchmark::DoNotOptimize(fb.pixels.data());
    }
    set_counters(state, 0);
}
BENCHMARK(BM_BlitFrame)->Arg(0)->Arg(1);

// A packet already in the cache: assembly from its sectors, one CRC-32 pass, a frame copy.
void BM_CacheHit(benchmark::State& state)
{
    const auto payloads = test::picture_payloads(sample_packets().at(0));
    VideoDecoder decoder;
    for (auto _ : state) {
        for (const auto& payload : payloads) {
            decoder.push_video_sector(payload[0] == 0xF2 ? VideoSectorKind::End : VideoSectorKind::Continue, payload);
        }
        decoder.frame_queue().pop_front();
    }
    set_counters(state, sample_packets().at(0).size());
}
BENCHMARK(BM_CacheHit);

// The two parts of a hit by themselves.
void BM_CacheHitCrcAndCopy(benchmark::State& state)
{
    const auto& packet = sample_packets().at(0);
    const RgbFrame cached(kRgbFrameBytes, 0x55);
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc32(packet));
        RgbFrame copy = cached;
        benchmark::DoNotOptimize(copy.data());
    }
    set_counters(state, packet.size());
}
BENCHMARK(BM_CacheHitCrcAndCopy);

// Out of line, so that an instruction counter can collect exactly this function.
[[gnu::noinline]] void decode_and_convert_once(const std::vector<std::uint8_t>& packet, Planes& planes, RgbFrame& frame)
{
    if (!decode_picture(packet, planes)) {
        std::fprintf(stderr, "picture failed to decode\n");
        std::exit(1);
    }
    frame = to_rgb_frame(planes);
}

// The packets `which` names: a sample index, `dense`, `minimal`, or every picture of a raw 2,352-byte
// disc image (a path ending in .bin, such as the disc bench/picture_path.sh keeps).
std::vector<std::vector<std::uint8_t>> packets_named(const std::string& which)
{
    if (which.size() > 4 && which.substr(which.size() - 4) == ".bin") {
        return test::picture_packets_of_disc(test::read_file(which));
    }
    return {which == "dense"     ? dense_packet()
            : which == "minimal" ? test::encode_picture(test::PictureContent{})
                                 : sample_packets().at(std::stoul(which))};
}

int repeat_decoding(const std::string& count, const std::string& which)
{
    const auto packets = packets_named(which);
    Planes planes;
    RgbFrame frame;
    std::uint32_t crc = 0;
    for (unsigned long i = std::stoul(count); i > 0; --i) {
        for (const auto& packet : packets) {
            decode_and_convert_once(packet, planes, frame);
            crc = crc32(frame, crc);
        }
    }
    std::printf("%zu pictures, CRC-32 of the frames %08x\n", packets.size(), crc);
    return 0;
}

int dump_ppms(int argc, char** argv)
{
    const std::string dir = argv[2];
    std::vector<std::size_t> indices;
    for (int i = 3; i < argc; ++i) {
        indices.push_back(std::stoul(argv[i]));
    }
    if (indices.empty()) {
        indices = {0, 90, 180, 270};
    }
    for (const std::size_t index : indices) {
        const auto& packet = sample_packets().at(index);
        const auto planes = decode_picture(packet);
        if (!planes) {
            std::fprintf(stderr, "picture %zu failed to decode\n", index);
            return 1;
        }
        FrameBuffer fb;
        blit_frame(fb, to_rgb_frame(*planes));
        const std::string path = dir + "/picture_" + std::to_string(index) + ".ppm";
        test::write_file(path, ppm_bytes(fb));
        std::printf("%s %zu\n", path.c_str(), packet.size());
    }
    return 0;
}

} // namespace
} // namespace marvex

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--dump-ppm") == 0) {
        return marvex::dump_ppms(argc, argv);
    }
    if (argc == 4 && std::strcmp(argv[1], "--repeat") == 0) {
        return marvex::repeat_decoding(argv[2], argv[3]);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
