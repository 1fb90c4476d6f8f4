/*
 * Turns a disc script into raw sectors and writes them as a .bin image with a cue sheet, plus a
 * zip on request. master_script walks the items in script order and feeds them all to one
 * StreamBuilder; add_sequence encodes the sound and pictures of a sequence and adds its totals and
 * warnings to the MasteredDisc being filled. The sectors are taken from the builder once, after
 * the last item. write_cue_bin is a separate step that takes those sectors and puts the files in
 * place. The first error ends either step and comes back as text.
 */
#include "author/disc/build_disc.hpp"

#include "author/audio/wav.hpp"
#include "author/disc/zip_writer.hpp"
#include "author/image/fit.hpp"
#include "author/image/image_io.hpp"
#include "author/io/files.hpp"
#include "author/picture/picture_encoder.hpp"
#include "core/common/path_names.hpp"

#include <cmath>

#include <fmt/format.h>

namespace marvex::author {
namespace {

namespace fs = std::filesystem;

// The steps depend on each other: the plan needs the number of sound sectors, and each picture
// needs the byte budget the plan gives it. So the sound is encoded first, then the plan made, then
// the pictures encoded. On failure `disc` may already hold warnings and picture bytes of this
// sequence; master_script then returns the error and drops it.
Result<void, std::string> add_sequence(StreamBuilder& builder, const SequenceItem& seq, XaFormat format,
                                       MasteredDisc& disc)
{
    std::vector<XaPayload> sound;
    if (seq.audio) {
        auto wav = read_wav(*seq.audio);
        if (!wav) {
            return fail(fmt::format("{}: {}", seq.where, wav.error()));
        }
        for (const std::string& warning : wav->warnings) {
            disc.warnings.push_back(fmt::format("{}: {}", seq.where, warning));
        }
        sound = encode_xa(wav->audio, format);
    }
    // Rounded up so that a part counts as a whole one: 2.5 seconds gives 187.5, so 188.
    const auto minimum = static_cast<std::size_t>(std::ceil(seq.seconds * 75.0));
    auto plan = plan_sequence(seq.pictures.size(), seq.rate, sound.size(), sector_spacing(format), minimum);
    if (!plan) {
        return fail(fmt::format("{}: {}", seq.where, plan.error()));
    }
    std::vector<std::vector<std::uint8_t>> packets;
    for (std::size_t i = 0; i < seq.pictures.size(); ++i) {
        auto image = read_image(seq.pictures[i]);
        if (!image) {
            return fail(fmt::format("{}: {}", seq.where, image.error()));
        }
        // The budget has the same index as the picture, so the plan must hold one entry for each
        // picture passed to it.
        auto encoded = encode_picture(fit_to_picture(*image, seq.fit), PictureSettings{seq.quality, plan->budget[i]});
        if (!encoded) {
            return fail(fmt::format("{}: {}: {}", seq.where, display_path(seq.pictures[i]), encoded.error()));
        }
        // The size is added before the packet is moved from, since the vector no longer holds its
        // bytes afterwards.
        disc.picture_bytes += encoded->packet.size();
        packets.push_back(std::move(encoded->packet));
    }
    // Reached only when every picture has been encoded, so the builder gets a sequence whole or
    // not at all.
    builder.add_sequence(*plan, packets, sound, format);
    disc.pictures += packets.size();
    disc.sound_sectors += sound.size();
    return {};
}

} // namespace

Result<MasteredDisc, std::string> master_script(const DiscScript& script)
{
    MasteredDisc disc;
    StreamBuilder builder;
    for (const ScriptItem& item : script.items) {
        if (const auto* label = std::get_if<LabelItem>(&item)) {
            if (auto added = builder.add_label(label->name); !added) {
                return fail(added.error());
            }
        } else if (const auto* seq = std::get_if<SequenceItem>(&item)) {
            if (auto added = add_sequence(builder, *seq, script.sound, disc); !added) {
                return fail(added.error());
            }
        } else {
            // What is neither a label nor a sequence is taken as a command. std::get throws on
            // another alternative, so a new kind of item needs its own branch above.
            const auto& cmd = std::get<CommandItem>(item);
            builder.add_command(cmd.code, cmd.labels);
        }
    }
    auto sectors = builder.master();
    if (!sectors) {
        return fail(sectors.error());
    }
    disc.sectors = std::move(*sectors);
    return disc;
}

// MODE2/2352 tells the reader that the image holds raw sectors of 2,352 bytes, and INDEX 01 at
// zero that the track starts with the first of them.
std::string cue_sheet_text(const std::string& bin_name)
{
    return fmt::format("FILE \"{}\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n", bin_name);
}

// Only the last extension is replaced: "demo.v2.cue" gives "demo.v2.bin" and "demo.v2.zip". The
// sheet keeps the path as it was given.
DiscFiles disc_files(const fs::path& cue, ZipOutput zip)
{
    DiscFiles files{cue, cue, std::nullopt};
    files.bin.replace_extension(".bin");
    if (zip == ZipOutput::Also) {
        files.zip = cue;
        files.zip->replace_extension(".zip");
    }
    return files;
}

Result<void, std::string> write_cue_bin(const fs::path& cue_path, const std::vector<RawSector>& sectors, ZipOutput zip)
{
    const DiscFiles files = disc_files(cue_path, zip);
    std::vector<std::uint8_t> bin;
    bin.reserve(sectors.size() * kSectorBytes);
    for (const RawSector& sector : sectors) {
        bin.insert(bin.end(), sector.begin(), sector.end());
    }
    // The sheet names the image without its folder, so the two can be moved together.
    const std::string cue_text = cue_sheet_text(path_utf8(files.bin.filename()));
    const std::vector<std::uint8_t> cue(cue_text.begin(), cue_text.end());

    // The files in the order they are put in place; the sheet follows the image it names. Each is
    // complete under its temporary name before the first one is renamed; a failure drops them all.
    std::vector<std::pair<fs::path, std::vector<std::uint8_t>>> contents;
    contents.emplace_back(files.bin, std::move(bin));
    contents.emplace_back(files.cue, cue);
    if (files.zip) {
        // `bin` was moved into `contents` above, so the image bytes are read from its first entry.
        // This relies on the .bin being added first.
        auto archive = zip_archive_bytes(
            {{path_utf8(files.cue.filename()), cue}, {path_utf8(files.bin.filename()), contents[0].second}});
        if (!archive) {
            return fail(fmt::format("{}: {}", display_path(*files.zip), archive.error()));
        }
        contents.emplace_back(*files.zip, std::move(*archive));
    }
    std::vector<OutputFile> outputs;
    // Nothing is renamed in this loop, so running out of space on a later file leaves the earlier
    // results under their temporary names only.
    for (const auto& [path, bytes] : contents) {
        auto file = open_output(path);
        if (!file) {
            return fail(file.error());
        }
        if (auto written = write_output(*file, bytes); !written) {
            return written;
        }
        outputs.push_back(std::move(*file));
    }
    // The renames follow the order of `contents`. When one fails, the files renamed before it stay
    // in place.
    for (OutputFile& output : outputs) {
        if (auto committed = commit_output(output); !committed) {
            return committed;
        }
    }
    return {};
}

} // namespace marvex::author
