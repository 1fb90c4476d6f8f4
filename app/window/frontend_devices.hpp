#pragma once
// The sound and pad devices of the window frontend, opened by its set-up through an interface (as the
// window is, through WindowPlatform): SDL's in a real run, fakes in tests.
#include "app/audio/audio_output.hpp"
#include "app/input/key_map.hpp"
#include "app/input/pad_mapping.hpp"
#include "core/player/buttons.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace marvex {

// A gamepad as the loop reads it once per host frame.
class Gamepad {
public:
    virtual ~Gamepad() = default;
    // The console buttons held on the first pad (its connection events come with the window's events).
    virtual ButtonSet poll(SwapAb swap) = 0;
    // The first pad's hotkey controls as the last poll left them.
    virtual PadHotkeys hotkeys() const = 0;
};

class FrontendDevices {
public:
    virtual ~FrontendDevices() = default;
    // The audio output at `volume` percent with the latency target `latency`; none when `volume` is 0 or
    // no device could be opened (which the implementation reports).
    virtual std::optional<AudioOutput> open_audio(std::uint8_t volume, std::chrono::milliseconds latency) = 0;
    // The gamepad input; none when it is unavailable (which the implementation reports).
    virtual std::unique_ptr<Gamepad> open_gamepad() = 0;
};

} // namespace marvex
