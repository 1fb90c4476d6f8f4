/*
 * Runs a private read position ahead of the player, gathers picture packets from the sectors and
 * submits those not yet cached to the decode worker. Position and partial packet persist between
 * calls, so each call continues the last unless the player was lost.
 */
#include "core/player/lookahead_reader.hpp"

#include "core/common/crc32.hpp"
#include "core/player/routing.hpp"

namespace marvex {

void LookaheadReader::follow(const SectorStream& stream, VideoDecoder& video)
{
    DecodeWorker& worker = video.ahead();
    if (!worker.enabled() || !stream.has_stream()) {
        return;
    }
    const std::uint32_t player = stream.linear_position(stream.state());
    // Taken before the condition, where short-circuiting could skip it.
    const bool missed = video.take_ahead_miss();
    // Having started at 1000 and read to 1400, it keeps going for a player at 1000 to 1400 and
    // starts over at 999 or 1401.
    if (!m_following || missed || player < m_origin || player > stream.linear_position(m_read)) {
        worker.drop();
        m_read = stream.state();
        m_intake = video.intake();
        m_origin = player;
        m_following = true;
    }
    while (worker.pending() < DecodeWorker::kMaxPending && stream.linear_position(m_read) - player < kMaxSectorsAhead) {
        ReadBatch batch{};
        const std::size_t read = stream.read_from(m_read, static_cast<std::uint32_t>(batch.size()), batch);
        if (read == 0) {
            return; // the end of the stream
        }
        for (std::size_t i = 0; i < read; ++i) {
            const auto packet = stream.packet(batch[i]);
            if (!packet) {
                continue;
            }
            const auto kind = video_sector_kind(classify_sector(*packet));
            if (!kind || take_video_sector(m_intake, *kind, packet->payload) != IntakeEvent::Completed) {
                continue;
            }
            if (decodable(m_intake)) {
                const std::uint32_t key = crc32(m_intake.packet);
                if (!video.cached(key)) {
                    worker.submit(key, m_intake.packet);
                }
            }
            // Emptied even when nothing was submitted, so the next packet starts clean.
            clear_packet(m_intake);
        }
    }
}

} // namespace marvex
