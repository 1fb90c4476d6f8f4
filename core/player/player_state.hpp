#pragma once
// The player's whole state as plain values: what a snapshot saves and restores.
#include "core/audio/xa_decoder.hpp"
#include "core/player/buttons.hpp"
#include "core/player/command_interpreter.hpp"
#include "core/player/sector_stream.hpp"
#include "core/player/snapshot/disc_identity.hpp"
#include "core/video/frame.hpp"
#include "core/video/video_decoder.hpp"

#include <cstdint>
#include <vector>

namespace marvex {

// What a host frame's step reads next and the buttons it sees.
struct StepState {
    bool read_toggle = false; // steps read 2 and 3 sectors by turns
    ButtonSet held;
    ButtonSet pressed; // held now, not held at the `set_buttons` before
};

struct PlayerCounters {
    std::uint64_t frames = 0; // pictures shown
    std::uint64_t video_sec = 0;
    std::uint64_t audio_sec = 0;
    std::uint64_t interactive = 0;
    std::uint64_t host_frames = 0;
    std::uint64_t audio_samples = 0; // 16-bit values decoded since the disc started, taken or not
};

// Everything that decides what the player does and outputs next. The frame cache is not part of it:
// it saves decoding time and never changes a picture.
struct PlayerState {
    DiscIdentity disc; // the disc the state belongs to
    StreamState stream;
    CommandState commands;
    StepState step;
    PlayerCounters counters;
    VideoState video;
    FrameBuffer fb;
    AdpcmHistory adpcm;
    std::vector<std::int16_t> audio_samples; // decoded, not taken yet
};

} // namespace marvex
