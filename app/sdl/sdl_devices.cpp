/*
 * Gives the window frontend its sound output and gamepad by forwarding to the SDL audio and
 * gamepad layers. Either may be absent: sound then comes back as an empty optional, the gamepad as
 * a null pointer.
 */
#include "app/sdl/sdl_devices.hpp"

#include "app/sdl/sdl_audio.hpp"
#include "app/sdl/sdl_gamepad.hpp"

namespace marvex {
namespace {

class SdlGamepad final : public Gamepad {
public:
    explicit SdlGamepad(GamepadState state) : m_state(std::move(state)) {}
    // The window's pump each loop pass brings the pad's events; this only reads the state.
    ButtonSet poll(SwapAb swap) override { return gamepad_buttons(m_state, swap); }
    PadHotkeys hotkeys() const override { return gamepad_hotkeys(m_state); }

private:
    // Owning the state keeps the gamepad layer running; destroying it removes the event listener
    // and closes the controllers.
    GamepadState m_state;
};

class SdlFrontendDevices final : public FrontendDevices {
public:
    std::optional<AudioOutput> open_audio(std::uint8_t volume, std::chrono::milliseconds latency) override
    {
        return init_audio(volume, latency);
    }
    std::unique_ptr<Gamepad> open_gamepad() override
    {
        std::optional<GamepadState> state = init_gamepad();
        if (!state) {
            return nullptr;
        }
        return std::make_unique<SdlGamepad>(std::move(*state));
    }
};

} // namespace

std::unique_ptr<FrontendDevices> sdl_frontend_devices()
{
    return std::make_unique<SdlFrontendDevices>();
}

} // namespace marvex
