#include "disc/build_disc.hpp"

#include "audio/wav.hpp"
#include "disc/zip_writer.hpp"
#include "image/image_io.hpp"
#include "io/files.hpp"
#include "picture/picture_encoder.hpp"

#include <cmath>
#include <fstream>

#include <fmt/format.h>

namespace marvex::author {
namespace {

namespace fs = std::filesystem;

Result<void, std::string> add_sequence(StreamBuilder& builder, const SequenceItem& seq, XaFormat format,
                                       MasteredDisc& disc)
{
    std::vector<XaPayload> sound;
    if (seq.audio) {
        auto pcm = read_wav(*seq.audio);
        if (!pcm) {
            return fail(fmt::format("{}: {}", seq.where, pcm.error()));
        }
        sound = encode_xa(*pcm, format);
    }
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
        auto encoded = encode_picture(fit_to_picture(*image), PictureSettings{seq.quality, plan->budget[i]});
        if (!encoded) {
            return fail(fmt::format("{}: {}: {}", seq.where, seq.pictures[i].string(), encoded.error()));
        }
        disc.picture_bytes += encoded->packet.size();
        packets.push_back(std::move(encoded->packet));
    }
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

std::string cue_sheet_text(const std::string& bin_name)
{
    return fmt::format("FILE \"{}\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n", bin_name);
}

Result<void, std::string> write_cue_bin(const fs::path& cue_path, const std::vector<RawSector>& sectors, ZipOutput zip)
{
    fs::path bin_path = cue_path;
    bin_path.replace_extension(".bin");
    std::vector<std::uint8_t> bin;
    bin.reserve(sectors.size() * kSectorBytes);
    for (const RawSector& sector : sectors) {
        bin.insert(bin.end(), sector.begin(), sector.end());
    }
    const std::string cue = cue_sheet_text(bin_path.filename().string());
    if (zip == ZipOutput::Also) {
        fs::path zip_path = cue_path;
        zip_path.replace_extension(".zip");
        auto written =
            write_zip(zip_path, {{cue_path.filename().string(), std::vector<std::uint8_t>(cue.begin(), cue.end())},
                                 {bin_path.filename().string(), bin}});
        if (!written) {
            return written;
        }
    }
    fs::path bin_part = bin_path;
    bin_part += ".part";
    if (auto written = write_file_atomically(bin_part, bin); !written) {
        return fail(written.error());
    }
    const std::vector<std::uint8_t> cue_bytes(cue.begin(), cue.end());
    if (auto written = write_file_atomically(cue_path, cue_bytes); !written) {
        std::error_code ignored;
        fs::remove(bin_part, ignored);
        return fail(written.error());
    }
    std::error_code error;
    fs::rename(bin_part, bin_path, error);
    if (error) {
        fs::remove(bin_part, error);
        fs::remove(cue_path, error);
        return fail(fmt::format("{}: cannot rename into place: {}", bin_path.string(), error.message()));
    }
    return {};
}

} // namespace marvex::author
