/*
 * Keeps a list of open SDL controllers up to date from device events and reads the first attached
 * one on demand. init_gamepad starts the subsystem and registers a listener, which adds and
 * removes controllers whenever the event queue is pumped. The button and hotkey readers then
 * sample SDL's current state without pumping themselves.
 */
#include "app/sdl/sdl_gamepad.hpp"

#include "app/sdl/sdl_events.hpp"
#include "core/common/log.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <vector>

namespace marvex {

struct GamepadState::Impl {
    std::vector<SDL_GameController*> pads; // open controllers, oldest connection first

    ~Impl()
    {
        // The listener goes first because it points at this object. The controllers are closed
        // while their subsystem is still running.
        sdl_events::listen(sdl_events::Listener::Gamepad, {});
        for (SDL_GameController* pad : pads) {
            SDL_GameControllerClose(pad);
        }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
};

GamepadState::GamepadState() : m_impl(std::make_unique<Impl>()) {}
GamepadState::~GamepadState() = default;
// A move hands over only the pointer, so the Impl keeps the address that the listener captured.
// The moved-from object has no Impl left, and impl() must not be called on it.
GamepadState::GamepadState(GamepadState&&) noexcept = default;
GamepadState& GamepadState::operator=(GamepadState&&) noexcept = default;

namespace {

std::shared_ptr<spdlog::logger> log()
{
    return named_logger(kLogGamepad);
}

// The device index is only good for opening the controller, since it shifts as devices come and
// go. The instance id stays with a connection, so duplicates are recognised by it.
void on_added(GamepadState::Impl& state, int device_index)
{
    SDL_GameController* pad = SDL_GameControllerOpen(device_index);
    if (pad == nullptr) {
        return;
    }
    const char* name = SDL_GameControllerName(pad);
    log()->info("Gamepad connected: {}", name != nullptr ? name : "");
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    const bool known = std::any_of(state.pads.begin(), state.pads.end(), [&](SDL_GameController* p) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == id;
    });
    if (known) {
        SDL_GameControllerClose(pad); // drop the extra reference of a repeated announcement
    } else {
        state.pads.push_back(pad);
    }
}

void on_removed(GamepadState::Impl& state, SDL_JoystickID id)
{
    log()->info("Gamepad disconnected: {}", id);
    // A removal whose id is not in the list changes nothing.
    std::erase_if(state.pads, [&](SDL_GameController* p) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) != id) {
            return false;
        }
        SDL_GameControllerClose(p);
        return true;
    });
}

double axis(SDL_GameController* pad, SDL_GameControllerAxis which)
{
    // SDL's axis values run from -32768 to 32767, so the result can fall just below -1: -32768
    // gives about -1.00003. Code that uses it must tolerate that.
    return SDL_GameControllerGetAxis(pad, which) / 32767.0;
}

bool button(SDL_GameController* pad, SDL_GameControllerButton which)
{
    return SDL_GameControllerGetButton(pad, which) != 0;
}

} // namespace

std::optional<GamepadState> init_gamepad()
{
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log()->warn("Gamepad support unavailable: {}", SDL_GetError());
        return std::nullopt;
    }
    log()->info("Gamepad support enabled");
    // Created only once the subsystem has started, because the destructor of Impl shuts it down
    // unconditionally.
    GamepadState state;
    // Connections and disconnections come with the pumps of the event queue (the window's, once a pass).
    sdl_events::listen(sdl_events::Listener::Gamepad, [impl = &state.impl()](const SDL_Event& e) {
        // The field `which` changes meaning with the event: a device index on arrival, an instance
        // id on removal.
        if (e.type == SDL_CONTROLLERDEVICEADDED) {
            on_added(*impl, e.cdevice.which);
        } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
            on_removed(*impl, e.cdevice.which);
        }
    });
    return state;
}

void poll_gamepad_events(GamepadState& /*state*/)
{
    sdl_events::pump();
}

namespace {

// The first connected pad in connection order, or null.
SDL_GameController* first_pad(const GamepadState& state)
{
    // A pad that was just unplugged stays in the list until its removal event is pumped; the
    // attached test skips it, so the next pad takes over at once.
    const auto& pads = state.impl().pads;
    const auto first = std::find_if(pads.begin(), pads.end(),
                                    [](SDL_GameController* p) { return SDL_GameControllerGetAttached(p) == SDL_TRUE; });
    return first == pads.end() ? nullptr : *first;
}

} // namespace

ButtonSet gamepad_buttons(const GamepadState& state, SwapAb swap)
{
    SDL_GameController* pad = first_pad(state);
    if (pad == nullptr) {
        return ButtonSet{};
    }
    PadReading r;
    r.dpad_up = button(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    r.dpad_down = button(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    r.dpad_left = button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    r.dpad_right = button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    r.south = button(pad, SDL_CONTROLLER_BUTTON_A);
    r.east = button(pad, SDL_CONTROLLER_BUTTON_B);
    r.start = button(pad, SDL_CONTROLLER_BUTTON_START);
    r.back = button(pad, SDL_CONTROLLER_BUTTON_BACK);
    // SDL's Y axes grow downwards; the mapping wants up positive.
    r.left_x = axis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    r.left_y = -axis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    r.right_x = axis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    r.right_y = -axis(pad, SDL_CONTROLLER_AXIS_RIGHTY);
    return buttons_from_pad(r, swap);
}

PadHotkeys gamepad_hotkeys(const GamepadState& state)
{
    SDL_GameController* pad = first_pad(state);
    if (pad == nullptr) {
        return PadHotkeys{};
    }
    PadHotkeys h;
    h.guide = button(pad, SDL_CONTROLLER_BUTTON_GUIDE);
    h.left_shoulder = button(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    h.right_shoulder = button(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    // The trigger is passed on as an analog value, not as pressed or released like the other
    // controls here.
    h.right_trigger = axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    return h;
}

} // namespace marvex
