#pragma once
// The first gamepad through SDL's game-controller library.
#include "app/input/pad_mapping.hpp"

#include <memory>
#include <optional>

namespace marvex {

// The game-controller library's view of the connected gamepads, in connection order.
class GamepadState {
public:
    GamepadState();
    ~GamepadState();
    GamepadState(GamepadState&&) noexcept;
    GamepadState& operator=(GamepadState&&) noexcept;

    struct Impl;
    Impl& impl() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

// Starts the game-controller library with its built-in mapping database and SDL_GAMECONTROLLERCONFIG.
// Logs "Gamepad support enabled", or the warning "Gamepad support unavailable: {}" and returns none.
std::optional<GamepadState> init_gamepad();

// Connections and disconnections are taken from SDL's event queue whenever it is pumped (the window
// does that once a loop pass); they log "Gamepad connected: {}" (name) and "Gamepad disconnected: {}"
// (instance id). Without a window, this pumps the queue.
void poll_gamepad_events(GamepadState& state);

// The buttons of the first connected gamepad; all false when none is connected.
ButtonSet gamepad_buttons(const GamepadState& state, SwapAb swap);

// The hotkey controls of the same gamepad (Guide, the shoulders, the right trigger); all off when
// none is connected.
PadHotkeys gamepad_hotkeys(const GamepadState& state);

} // namespace marvex
