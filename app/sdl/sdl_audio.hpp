#pragma once
// The audio output's device: SDL's default output device with SDL's queue of audio.
#include "app/audio/audio_output.hpp"

#include <chrono>
#include <cstdint>
#include <optional>

namespace marvex {

// Opens the default output device, unless `volume` is 0 (then nothing is touched), with the
// latency target `latency`. On failure logs the warning "audio unavailable: {}" and returns none.
std::optional<AudioOutput> init_audio(std::uint8_t volume, std::chrono::milliseconds latency);

} // namespace marvex
