/*
 * Carries out the tool's commands: building a disc from a script or from demo content, encoding
 * one picture or one sound to measure the loss, and comparing two pictures. Both disc commands end
 * in master_to, which loads the script, checks the output paths, masters the disc in memory and
 * only then writes it. The picture and sound commands check their output paths before reading the
 * input, print one line of figures, and then write just the files for which a path was given.
 * Results go to stdout and warnings to stderr, while failures are returned to the caller as an
 * ErrorReport.
 */
#include "author/tool/commands.hpp"

#include "author/audio/wav.hpp"
#include "author/audio/xa_encoder.hpp"
#include "author/demo/demo_content.hpp"
#include "author/disc/build_disc.hpp"
#include "author/image/fit.hpp"
#include "author/image/image_io.hpp"
#include "author/io/file_identity.hpp"
#include "author/io/files.hpp"
#include "author/picture/colour.hpp"
#include "author/picture/picture_encoder.hpp"
#include "author/quality/measure.hpp"
#include "core/common/ascii_text.hpp"
#include "core/common/path_names.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <variant>
#include <vector>

#include <fmt/format.h>

namespace marvex::author {
namespace {

namespace fs = std::filesystem;

// The script and every picture and sound file it names.
std::vector<RoleFile> script_files(const fs::path& script_path, const DiscScript& script)
{
    // The script itself is listed too, so the output checks in master_to also cover an output path
    // that would overwrite it. Labels and commands name no files, so only sequences add to the
    // list.
    std::vector<RoleFile> files{{"disc script", script_path}};
    for (const ScriptItem& item : script.items) {
        if (const auto* seq = std::get_if<SequenceItem>(&item)) {
            for (const fs::path& picture : seq->pictures) {
                files.push_back({"picture", picture});
            }
            if (seq->audio) {
                files.push_back({"sound", *seq->audio});
            }
        }
    }
    return files;
}

void print_warnings(const std::vector<std::string>& warnings)
{
    for (const std::string& warning : warnings) {
        // The text goes through %s because a warning can hold a path or label with a percent sign,
        // which must not be read as a format.
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    }
}

// Makes the folder of each output that is to be written, when it is missing; `context` heads the
// error report.
Outcome make_output_folders(const std::vector<RoleFile>& outputs, const char* context)
{
    // Stops at the first folder that fails; those made before it stay.
    for (const RoleFile& output : outputs) {
        if (auto made = make_output_folder(output.path); !made) {
            return fail(ErrorReport::wrap(context, made.error()));
        }
    }
    return {};
}

Outcome master_to(const fs::path& script_path, const fs::path& cue_path, ZipOutput zip)
{
    auto script = load_disc_script(script_path);
    if (!script) {
        return fail(ErrorReport::wrap("failed to read disc script", script.error()));
    }
    // Printed before the checks below, so the script's warnings are seen even when the build is
    // then refused.
    print_warnings(script->warnings);
    const DiscFiles files = disc_files(cue_path, zip);
    std::vector<RoleFile> outputs{{".cue", files.cue}, {".bin", files.bin}};
    if (files.zip) {
        outputs.push_back({".zip", *files.zip});
    }
    const std::vector<RoleFile> inputs = script_files(script_path, *script);
    // This check and the extension test come before make_output_folders, so a refusal from either
    // leaves no new folder behind. check_outputs follows once the folders are there.
    if (auto clash = check_output_clashes(inputs, outputs); !clash) {
        return fail(ErrorReport::wrap("failed to write disc", clash.error()));
    }
    // The extension is compared in lower case, so "DISC.CUE" is accepted, while "disc.bin" or a
    // name with no extension is refused.
    if (ascii_lower(path_utf8(cue_path.extension())) != ".cue") {
        return fail(ErrorReport::wrap(
            "failed to write disc",
            fmt::format("{}: a disc is written as a .cue sheet with its .bin beside it: name a .cue file (--zip "
                        "adds a .zip of both)",
                        display_path(cue_path))));
    }
    if (auto made = make_output_folders(outputs, "failed to write disc"); !made) {
        return made;
    }
    if (auto checked = check_outputs(inputs, outputs); !checked) {
        return fail(ErrorReport::wrap("failed to write disc", checked.error()));
    }
    // Mastering finishes before write_cue_bin is called, so a script that cannot be mastered
    // leaves existing disc files as they were.
    auto disc = master_script(*script);
    if (!disc) {
        return fail(ErrorReport::wrap("failed to master disc", disc.error()));
    }
    print_warnings(disc->warnings);
    if (auto written = write_cue_bin(cue_path, disc->sectors, zip); !written) {
        return fail(ErrorReport::wrap("failed to write disc", written.error()));
    }
    std::printf("wrote %s and %s: %zu sectors, %zu pictures (%zu bytes), %zu sound sectors\n",
                display_path(files.cue).c_str(), display_path(files.bin).c_str(), disc->sectors.size(), disc->pictures,
                disc->picture_bytes, disc->sound_sectors);
    if (files.zip) {
        std::printf("wrote %s\n", display_path(*files.zip).c_str());
    }
    return {};
}

// Refuses outputs (those given) that name the input or each other.
Outcome check_given_outputs(const RoleFile& input, std::initializer_list<RoleFile> candidates)
{
    // An empty path means that output was not asked for. It is dropped here, so it gets no folder
    // and takes no part in the check.
    std::vector<RoleFile> outputs;
    for (const RoleFile& output : candidates) {
        if (!output.path.empty()) {
            outputs.push_back(output);
        }
    }
    if (auto made = make_output_folders(outputs, "failed to write output"); !made) {
        return made;
    }
    if (auto checked = check_outputs({&input, 1}, outputs); !checked) {
        return fail(ErrorReport::wrap("failed to write output", checked.error()));
    }
    return {};
}

// The quality fields of `picture` and `compare`: luma PSNR, full-colour PSNR and luma SSIM.
std::string quality_fields(const RgbImage& reference, const RgbImage& decoded)
{
    return fmt::format("psnr_y={:.2f} psnr_rgb={:.2f} ssim_y={:.4f}", luma_psnr(reference, decoded),
                       rgb_psnr(reference, decoded), luma_ssim(reference, decoded));
}

} // namespace

Outcome run_build(const BuildOptions& options)
{
    fs::path cue = options.output;
    if (cue.empty()) {
        // filename() drops the script's folder, so the disc lands in the working directory:
        // "discs/intro.json" gives "intro.cue".
        cue = options.script.filename();
        cue.replace_extension(".cue");
    }
    return master_to(options.script, cue, options.zip ? ZipOutput::Also : ZipOutput::No);
}

Outcome run_demo(const DemoOptions& options)
{
    const fs::path content = options.dir / "content";
    if (auto written = write_demo_content(content); !written) {
        return fail(ErrorReport::wrap("failed to write demo content", written.error()));
    }
    // Needs write_demo_content to have put demo.json into the content folder; from here on the
    // demo is built like any other script.
    return master_to(content / "demo.json", options.dir / "demo.cue", ZipOutput::No);
}

Outcome run_picture(const PictureOptions& options)
{
    if (auto checked = check_given_outputs(
            {"picture", options.image},
            {{"packet", options.packet}, {"decoded picture", options.decoded}, {"source picture", options.source}});
        !checked) {
        return checked;
    }
    const auto fit = parse_fit(options.fit);
    if (!fit) {
        return fail(ErrorReport::wrap("failed to read picture", fmt::format("--fit {}: {}", options.fit, fit.error())));
    }
    auto image = read_image(options.image);
    if (!image) {
        return fail(ErrorReport::wrap("failed to read picture", image.error()));
    }
    // The fitted picture, not the file as read, is the reference for the figures below, so they
    // leave out what cropping or scaling changed.
    const RgbImage source = fit_to_picture(*image, *fit);
    const auto start = std::chrono::steady_clock::now();
    auto encoded = encode_picture(source, PictureSettings{options.quality, options.max_bytes});
    // The clock is read before the result is tested, so the time covers encode_picture alone.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!encoded) {
        return fail(ErrorReport::wrap("failed to encode picture", encoded.error()));
    }
    // Quality is measured on the encoder's own reconstruction; the packet is not decoded again
    // here.
    const RgbImage decoded = planes_to_rgb(encoded->reconstruction);
    const Quantisation& q = encoded->quantisation;
    // The steps printed are the first table entry times the scale: an entry of 2 at scale 8 prints
    // 16.
    std::printf("bytes=%zu scale=%d luma_step=%d chroma_step=%d %s encode_ms=%.2f\n", encoded->packet.size(), q.scale,
                q.luma[0] * q.scale, q.chroma[0] * q.scale, quality_fields(source, decoded).c_str(), ms);
    // The PPM bytes are made only when their path was given; the empty vectors just fill the slot
    // and are skipped by the loop. Files are written in this order, so a failure leaves the
    // earlier ones in place.
    const std::array<std::pair<const fs::path*, std::vector<std::uint8_t>>, 3> outputs{{
        {&options.packet, encoded->packet},
        {&options.decoded, options.decoded.empty() ? std::vector<std::uint8_t>{} : ppm_bytes(decoded)},
        {&options.source, options.source.empty() ? std::vector<std::uint8_t>{} : ppm_bytes(source)},
    }};
    for (const auto& [path, bytes] : outputs) {
        if (!path->empty()) {
            if (auto written = write_file_atomically(*path, bytes); !written) {
                return fail(ErrorReport::wrap("failed to write output", written.error()));
            }
        }
    }
    return {};
}

Outcome run_sound(const SoundOptions& options)
{
    if (auto checked = check_given_outputs({"sound", options.wav}, {{"decoded sound", options.decoded}}); !checked) {
        return checked;
    }
    auto wav = read_wav(options.wav);
    if (!wav) {
        return fail(ErrorReport::wrap("failed to read sound", wav.error()));
    }
    print_warnings(wav->warnings);
    const PcmAudio& pcm = wav->audio;
    const XaFormat format{options.stereo ? XaChannels::Stereo : XaChannels::Mono,
                          options.half_rate ? XaRate::Hz18900 : XaRate::Hz37800};
    // Serves only as the reference for the comparison. encode_xa is given the sound as read, so
    // this conversion is kept outside the timing.
    const PcmAudio source = resample(convert_channels(pcm, channel_count(format)), sample_rate(format));
    const auto start = std::chrono::steady_clock::now();
    const std::vector<XaPayload> sectors = encode_xa(pcm, format);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PcmAudio decoded{sample_rate(format), channel_count(format), {}};
    // One history runs through all the sectors in order, because ADPCM predicts each sample from
    // those decoded before it. Starting afresh at each sector would spoil the samples at its
    // start.
    XaHistory history{};
    for (const XaPayload& sector : sectors) {
        const auto samples = decode_xa_payload(sector, format, history);
        decoded.samples.insert(decoded.samples.end(), samples.begin(), samples.end());
    }
    // Makes the decoded sound exactly as long as the source, cutting off whatever fills up the
    // last sector, so that the two can be compared sample by sample.
    decoded.samples.resize(source.samples.size());
    const double duration = static_cast<double>(source.frames()) / sample_rate(format);
    // The speed is playing time over encoding time: 75600 frames at 37800 Hz last 2 seconds, and
    // encoding them in 0.01 seconds prints 200x. If the clock shows no time passed, it prints 0x
    // instead of dividing by zero.
    std::printf("sectors=%zu seconds=%.2f snr_db=%.2f encode_speed=%.0fx\n", sectors.size(), duration,
                snr_db(source.samples, decoded.samples), seconds > 0 ? duration / seconds : 0.0);
    if (!options.decoded.empty()) {
        if (auto written = write_file_atomically(options.decoded, wav_bytes(decoded)); !written) {
            return fail(ErrorReport::wrap("failed to write output", written.error()));
        }
    }
    return {};
}

Outcome run_compare(const CompareOptions& options)
{
    auto reference = read_image(options.reference);
    auto decoded = read_image(options.decoded);
    if (!reference || !decoded) {
        // When both files fail to read, only the reference's error is reported.
        return fail(ErrorReport::wrap("failed to read picture", !reference ? reference.error() : decoded.error()));
    }
    // The pictures are compared as they are, with no fitting, so their sizes must match before
    // quality_fields sets one against the other.
    if (reference->width != decoded->width || reference->height != decoded->height) {
        return fail(ErrorReport::plain(fmt::format("pictures differ in size: {} x {} and {} x {}", reference->width,
                                                   reference->height, decoded->width, decoded->height)));
    }
    std::printf("%s\n", quality_fields(*reference, *decoded).c_str());
    return {};
}

} // namespace marvex::author
