#include "core/map/disc_walk.hpp"

#include "core/player/routing.hpp"
#include "core/video/structure/payload_framing.hpp"

#include <algorithm>

namespace marvex {
namespace {

// One stretch of reading: from the stream's position to the first end-of-file sector, the first
// sector read before, or the end. A picture packet collects as in the video path: a piece opens
// it, a reset drops it, and the next end sector or command sector finishes it.
class Reader {
public:
    Reader(SectorStream& stream, WalkedStream& walked) : m_stream(stream), m_walked(walked) {}

    void read_stretch()
    {
        bool packet_open = false;
        ReadBatch batch{};
        for (;;) {
            const std::size_t count = m_stream.read(static_cast<std::uint32_t>(batch.size()), batch);
            if (count == 0) {
                return;
            }
            for (std::size_t i = 0; i < count; ++i) {
                std::uint8_t& mark = m_walked.marks[batch[i].lba - m_walked.extent.first];
                if ((mark & kMarkRead) != 0) {
                    return;
                }
                mark |= kMarkRead;
                if (const auto packet = m_stream.packet(batch[i])) {
                    mark |= classify(*packet, packet_open);
                }
                if ((mark & kMarkEndOfFile) != 0) {
                    return;
                }
            }
        }
    }

private:
    std::uint8_t classify(const SectorPacket& packet, bool& packet_open)
    {
        std::uint8_t mark = ends_stream(packet) ? kMarkEndOfFile : 0;
        switch (classify_sector(packet)) {
        case SectorClass::Audio:
            return mark | kMarkSound;
        case SectorClass::PictureData:
            packet_open = packet_open || !picture_piece(packet.payload).empty();
            return mark;
        case SectorClass::PictureEnd:
            mark |= packet_open ? kMarkPictureEnd : 0;
            packet_open = false;
            return mark;
        case SectorClass::VideoReset:
            packet_open = false;
            return mark;
        case SectorClass::Command:
            mark |= kMarkCommand | (packet_open ? kMarkPictureEnd : 0);
            packet_open = false;
            add_command(packet);
            return mark;
        case SectorClass::Dropped:
            return mark;
        }
        return mark;
    }

    void add_command(const SectorPacket& packet)
    {
        MapCommand command;
        command.lba = packet.lba;
        std::uint8_t outside = 0;
        if (packet.payload.size() < kMinCommandBytes) {
            command.code = packet.payload.size() > kCommandCodeByte ? packet.payload[kCommandCodeByte] : 0;
            command.too_short = true;
            for (Destination& d : command.destinations) {
                d = Destination{false, 0};
            }
        } else {
            command.code = packet.payload[kCommandCodeByte];
            command.kind = command_kind(command.code, packet.payload[kCommandArgumentByte]);
            command.destinations = decode_destinations(packet.payload, m_stream);
            command.loop = command.kind == CommandKind::Jump && command.destinations[0].valid &&
                           jumps_back(command.lba, command.destinations[0].lba);
            for (std::size_t i = 0; i < kDestinationCount; ++i) {
                const std::size_t at = destination_offset(i);
                const Msf msf{packet.payload[at], packet.payload[at + 1], packet.payload[at + 2]};
                if (msf_to_lba(msf) && !command.destinations[i].valid) {
                    outside |= static_cast<std::uint8_t>(1u << i);
                }
            }
        }
        m_walked.commands.push_back(command);
        m_walked.outside.push_back(outside);
    }

    SectorStream& m_stream;
    WalkedStream& m_walked;
};

// The sector that a reading step reads first after a jump to `lba` (a sheet's stream moves a
// jump to its first sector on to its first file-1 sector).
LBA first_read_after_jump(SectorStream& stream, LBA lba)
{
    ReadBatch batch{};
    if (!stream.jump(lba) || stream.read(1, batch) == 0) {
        return lba;
    }
    return batch[0].lba;
}

// Sorts the commands (and their outside bits) into stream order.
void sort_commands(WalkedStream& walked)
{
    std::vector<std::size_t> order(walked.commands.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return walked.commands[a].lba < walked.commands[b].lba; });
    std::vector<MapCommand> commands;
    std::vector<std::uint8_t> outside;
    for (const std::size_t i : order) {
        commands.push_back(walked.commands[i]);
        outside.push_back(walked.outside[i]);
    }
    walked.commands = std::move(commands);
    walked.outside = std::move(outside);
}

} // namespace

std::optional<WalkedStream> walk_stream(SectorStream& stream)
{
    const auto extent = stream.extent();
    if (!extent || extent->count == 0) {
        return std::nullopt;
    }
    WalkedStream walked;
    walked.extent = *extent;
    walked.marks.assign(extent->count, 0);
    Reader reader(stream, walked);

    stream.restore(StreamState{});
    ReadBatch first{};
    if (stream.read(1, first) == 0) {
        return std::nullopt;
    }
    walked.start = first[0].lba;
    walked.marks[walked.start - extent->first] |= kMarkEntry;
    stream.restore(StreamState{});
    reader.read_stretch();

    // Commands found in one stretch may lead to sectors not read yet: each destination starts a
    // stretch of its own, until every destination has been followed.
    for (std::size_t c = 0; c < walked.commands.size(); ++c) {
        for (std::size_t i = 0; i < kDestinationCount; ++i) {
            const Destination d = walked.commands[c].destinations[i];
            if (!d.valid || walked.first_read.contains(d.lba)) {
                continue;
            }
            const LBA from = first_read_after_jump(stream, d.lba);
            walked.first_read.emplace(d.lba, from);
            walked.marks[from - extent->first] |= kMarkEntry;
            if ((walked.mark(from) & kMarkRead) == 0) {
                stream.jump(from);
                reader.read_stretch();
            }
        }
    }
    sort_commands(walked);
    return walked;
}

} // namespace marvex
