/*
 * Lays out a disc as a list of sectors and turns that list into raw sectors. plan_sequence decides
 * which positions of a sequence carry sound and how many bytes each picture may take; the caller
 * sizes its packets to those budgets, and add_sequence places them by the same rules. Sectors are
 * queued in disc order, so a sector's place in the queue fixes its address. Commands keep label
 * names until `master` runs, so they may refer to labels bound after them.
 */
#include "author/mastering/stream_layout.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace marvex::author {
namespace {

constexpr std::uint32_t kSystemAreaSectors = 16;
constexpr Subheader kSystemSubheader{0, 0, kSubmodeData, 0};
constexpr Subheader kVideoSubheader{1, 0, kSubmodeData | kSubmodeRealTime, 0};
constexpr Subheader kCommandSubheader{1, 0, kSubmodeData | kSubmodeRealTime | kSubmodeEndOfRecord, 0};
constexpr Subheader kEndOfFileSubheader{1, 0, kSubmodeEndOfFile | kSubmodeData | kSubmodeEndOfRecord, 0};
constexpr std::uint8_t kAudioChannel = 1;

using xa::kMarkerPictureData;
using xa::kMarkerPictureEnd;
constexpr std::uint8_t kMarkerReset = xa::kMarkerVideoReset;

// 0xF3, two zero bytes, then 0xFF: a sector the player skips.
std::vector<std::uint8_t> filler_payload()
{
    // Differs from the reset sector queued by the constructor only from byte 3 on, where that one
    // holds zeros.
    std::vector<std::uint8_t> payload(kForm1Bytes, 0xFF);
    payload[0] = kMarkerReset;
    payload[1] = 0;
    payload[2] = 0;
    return payload;
}

} // namespace

std::size_t picture_capacity(std::size_t sectors)
{
    // Every sector but the last carries a full piece, and the last one less because of its longer
    // prefix: 3 sectors hold 2 * 2,047 + 2,013 = 6,107 bytes.
    return sectors < kMinPictureSectors ? 0 : (sectors - 1) * kPictureDataPiece + kPictureEndPiece;
}

std::size_t picture_sectors(std::size_t bytes)
{
    if (bytes <= picture_capacity(kMinPictureSectors)) {
        return kMinPictureSectors;
    }
    // The closing sector takes up to 2,013 bytes and the rest is rounded up to whole pieces. 4,060
    // bytes still fit in 2 sectors; 4,061 need 1 + ceil(2,048 / 2,047) = 3.
    return 1 + (bytes - kPictureEndPiece + kPictureDataPiece - 1) / kPictureDataPiece;
}

Result<SequencePlan, std::string> plan_sequence(std::size_t pictures, double rate, std::size_t audio_sectors,
                                                int spacing, std::size_t minimum_length)
{
    if (pictures == 0) {
        return fail(std::string("a sequence needs at least one picture"));
    }
    // Written as a negated comparison so that a NaN rate is rejected too.
    if (!(rate > 0.0) || rate > 30.0) {
        return fail(fmt::format("picture rate {} is outside 0 to 30 pictures per second", rate));
    }
    SequencePlan plan;
    plan.spacing = spacing;
    plan.audio_sectors = audio_sectors;
    const auto picture_span = static_cast<std::size_t>(std::ceil(static_cast<double>(pictures) * 75.0 / rate));
    // The longest of the three demands wins, and the surplus falls to the last picture's slot,
    // which runs to plan.length.
    plan.length = std::max({minimum_length, picture_span, audio_sectors * static_cast<std::size_t>(spacing)});
    // add_sequence repeats this test when it places sectors. The two must agree, or the budgets no
    // longer match the room a picture gets.
    const auto is_audio = [&](std::size_t p) { return p % spacing == 0 && p / spacing < audio_sectors; };
    for (std::size_t i = 0; i < pictures; ++i) {
        // Each start is computed from i rather than by adding a rounded step, so rounding does not
        // build up: at 12 pictures per second the slots start at 0, 6, 12, 18, 25.
        plan.slot_start.push_back(static_cast<std::size_t>(std::floor(static_cast<double>(i) * 75.0 / rate)));
    }
    for (std::size_t i = 0; i < pictures; ++i) {
        const std::size_t end = i + 1 < pictures ? plan.slot_start[i + 1] : plan.length;
        std::size_t video = 0;
        for (std::size_t p = plan.slot_start[i]; p < end; ++p) {
            video += is_audio(p) ? 0 : 1;
        }
        // At rate 30 the first slot is positions 0 and 1; with sound at position 0 only one video
        // sector is left, and the plan fails.
        if (video < kMinPictureSectors) {
            return fail(fmt::format("picture rate {} leaves picture {} fewer than {} sectors beside the sound", rate,
                                    i + 1, kMinPictureSectors));
        }
        // At rate 12 with spacing 8 and sound, the first slot has 6 positions, 5 of them video: 4
        // * 2,047 + 2,013 = 10,201 bytes.
        plan.budget.push_back(picture_capacity(video));
    }
    return plan;
}

std::array<std::uint8_t, 3> encode_destination(std::uint32_t lba)
{
    const Msf address = lba_to_msf(lba);
    return {address.m, address.s, address.f};
}

StreamBuilder::StreamBuilder()
{
    // A reset marker opens the stream, as the first sector a player reads.
    std::vector<std::uint8_t> reset(kForm1Bytes, 0);
    reset[0] = kMarkerReset;
    // This sector takes LBA 16, so next_lba is 17 from the start and the earliest label lands on
    // 20.
    m_sectors.push_back({kVideoSubheader, std::move(reset), std::nullopt});
}

void StreamBuilder::add_filler()
{
    m_sectors.push_back({kVideoSubheader, filler_payload(), std::nullopt});
}

Result<void, std::string> StreamBuilder::add_label(const std::string& name)
{
    // Checked before padding, so a rejected name leaves the stream unchanged.
    if (label_lba(name)) {
        return fail(fmt::format("label {} is defined twice", name));
    }
    while (next_lba() % kDestinationAlignment != 0) {
        add_filler();
    }
    // The label names the sector that will be queued next, so whatever it should point to has to
    // be added right after this call.
    m_labels.emplace_back(name, next_lba());
    return {};
}

std::optional<std::uint32_t> StreamBuilder::label_lba(const std::string& name) const
{
    for (const auto& [label, lba] : m_labels) {
        if (label == name) {
            return lba;
        }
    }
    return std::nullopt;
}

void StreamBuilder::add_sequence(const SequencePlan& plan, const std::vector<std::vector<std::uint8_t>>& packets,
                                 const std::vector<XaPayload>& audio, XaFormat format)
{
    const Subheader audio_subheader{1, kAudioChannel, kSubmodeAudio | kSubmodeForm2 | kSubmodeRealTime,
                                    coding_byte(format)};
    std::size_t picture = 0;
    std::size_t sent = 0; // sectors of the current picture already placed
    // Each position queues exactly one sector, so the sequence takes plan.length sectors.
    // `packets` may not outnumber the plan's slots, and each packet must fit its budget: a slot
    // change abandons sectors not yet sent.
    for (std::size_t p = 0; p < plan.length; ++p) {
        if (p % plan.spacing == 0 && p / plan.spacing < plan.audio_sectors) {
            const std::size_t k = p / plan.spacing;
            const XaPayload silence{};
            // The plan may reserve more sound positions than `audio` has payloads; an all-zero
            // payload fills the rest.
            const XaPayload& sound = k < audio.size() ? audio[k] : silence;
            m_sectors.push_back({audio_subheader, std::vector<std::uint8_t>(sound.begin(), sound.end()), std::nullopt});
            continue;
        }
        while (picture + 1 < packets.size() && plan.slot_start[picture + 1] <= p) {
            ++picture;
            sent = 0;
        }
        // A picture smaller than its slot is sent at once from the slot's start, and the remaining
        // video positions become filler.
        if (picture >= packets.size() || sent >= picture_sectors(packets[picture].size())) {
            add_filler();
            continue;
        }
        const std::vector<std::uint8_t>& packet = packets[picture];
        const std::size_t total = picture_sectors(packet.size());
        std::vector<std::uint8_t> payload(kForm1Bytes, 0xFF);
        // Clamped because the closing sector can have nothing left to carry: a packet of 1,000
        // bytes goes whole into the first sector, and the second starts at 1,000 instead of 2,047.
        const std::size_t from = std::min(sent * kPictureDataPiece, packet.size());
        if (sent + 1 < total) {
            // A short last piece leaves 0xFF fill behind the packet, which a decoder accepts.
            payload[0] = kMarkerPictureData;
            const std::size_t count = std::min(kPictureDataPiece, packet.size() - from);
            std::copy_n(packet.begin() + static_cast<std::ptrdiff_t>(from), count, payload.begin() + 1);
        } else {
            std::fill_n(payload.begin(), kPictureEndPrefix, std::uint8_t{0});
            payload[0] = kMarkerPictureEnd;
            std::copy(packet.begin() + static_cast<std::ptrdiff_t>(from), packet.end(),
                      payload.begin() + kPictureEndPrefix);
        }
        m_sectors.push_back({kVideoSubheader, std::move(payload), std::nullopt});
        ++sent;
    }
}

void StreamBuilder::add_command(CommandCode code,
                                const std::array<std::optional<std::string>, kDestinationCount>& labels)
{
    std::vector<std::uint8_t> payload(kForm1Bytes, 0);
    payload[0] = kMarkerPictureEnd;
    payload[kCommandCodeByte] = static_cast<std::uint8_t>(code);
    // Only command sectors have `destinations` set, which is how `master` knows which payloads to
    // patch.
    m_sectors.push_back({kCommandSubheader, std::move(payload), labels});
}

Result<std::vector<RawSector>, std::string> StreamBuilder::master() const
{
    std::vector<RawSector> disc;
    disc.reserve(kSystemAreaSectors + m_sectors.size() + 1);
    for (std::uint32_t lba = 0; lba < kSystemAreaSectors; ++lba) {
        disc.push_back(master_mode2_sector(lba, kSystemSubheader, {}));
    }
    for (const Pending& pending : m_sectors) {
        // The count of sectors written so far is the address. It matches the addresses add_label
        // handed out only while the system area's length equals kStreamStartLba.
        const auto lba = static_cast<std::uint32_t>(disc.size());
        if (!pending.destinations) {
            disc.push_back(master_mode2_sector(lba, pending.subheader, pending.payload));
            continue;
        }
        // Patches a copy, so the queue keeps its unresolved labels and `master` can be called
        // again after more sectors are added.
        std::vector<std::uint8_t> payload = pending.payload;
        for (std::size_t i = 0; i < kDestinationCount; ++i) {
            const auto& label = (*pending.destinations)[i];
            if (!label) {
                continue; // bytes stay 0: an invalid destination
            }
            const auto target = label_lba(*label);
            if (!target) {
                return fail(fmt::format("unknown label {}", *label));
            }
            const auto bytes = encode_destination(*target);
            std::copy(bytes.begin(), bytes.end(), payload.begin() + static_cast<std::ptrdiff_t>(destination_offset(i)));
        }
        disc.push_back(master_mode2_sector(lba, pending.subheader, payload));
    }
    disc.push_back(master_mode2_sector(static_cast<std::uint32_t>(disc.size()), kEndOfFileSubheader, {}));
    return disc;
}

} // namespace marvex::author
