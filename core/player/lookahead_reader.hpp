#pragma once
// The lookahead reader: finds the picture packets the player will read next, ahead of it, and hands
// them to the video decoder's worker (DecodeWorker, core/video/decode_worker.hpp), which decodes them.
// It reads on along the player's own stream with a copy of its read position and the same intake
// rule, so a packet it finds is byte for byte the one the player will gather, unless a command sends
// the player elsewhere first. Whether it guesses right only changes where a picture is decoded, never
// what is shown.
#include "core/player/sector_stream.hpp"
#include "core/video/video_decoder.hpp"

#include <cstdint>

namespace marvex {

class LookaheadReader {
public:
    // How far ahead of the player's read position it reads at most: 750 sectors, ten seconds of
    // the disc.
    static constexpr std::uint32_t kMaxSectorsAhead = 750;

    // Reads on from where it stopped until the decoder has DecodeWorker::kMaxPending packets in
    // hand or it is kMaxSectorsAhead sectors ahead, first starting over from the player's
    // position and partial packet when it has lost the player: after forget(), when the player's
    // position is not one it read past, or when the decoder had to decode a packet it did not
    // hand over.
    void follow(const SectorStream& stream, VideoDecoder& video);
    // Starts over at the next follow() (a disc loaded, a restart, a restored state).
    void forget() { m_following = false; }

private:
    bool m_following = false;
    std::uint32_t m_origin = 0; // the player's position when it last started over
    StreamState m_read;         // its own read position
    VideoIntake m_intake;       // the packet it is gathering
};

} // namespace marvex
