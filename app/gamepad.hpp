#pragma once
#include "app/hotkeys.hpp"
#include "app/input.hpp"
#include "core/player/buttons.hpp"

#include <memory>
#include <optional>

namespace marvex {

// A stick counts as pushed beyond this value, strictly, in either direction.
inline constexpr double kAxisThreshold = 0.5;

// One gamepad's inputs that the console buttons use. Axes run from -1.0 to 1.0, Y positive up.
struct PadReading {
    bool dpad_up = false;
    bool dpad_down = false;
    bool dpad_left = false;
    bool dpad_right = false;
    bool south = false; // bottom face button
    bool east = false;  // right-hand face button
    bool start = false;
    bool back = false;
    double left_x = 0.0;
    double left_y = 0.0;
    double right_x = 0.0;
    double right_y = 0.0;
};

// D-pad or either stick for the directions, east = a and south = b (exchanged with `SwapAb::On`),
// Start and Back (select).
ButtonSet buttons_from_pad(const PadReading& pad, SwapAb swap);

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

// Drains the pending gamepad events; logs "Gamepad connected: {}" (name) and
// "Gamepad disconnected: {}" (instance id).
void poll_gamepad_events(GamepadState& state);

// The buttons of the first connected gamepad; all false when none is connected.
ButtonSet gamepad_buttons(const GamepadState& state, SwapAb swap);

// The hotkey controls of the same gamepad (Guide, the shoulders, the right trigger); all off when
// none is connected.
PadHotkeys gamepad_hotkeys(const GamepadState& state);

} // namespace marvex
