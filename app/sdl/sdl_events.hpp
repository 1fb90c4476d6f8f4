#pragma once
// The one reader of SDL's event queue. A pump takes every pending event once and hands it to the
// part that listens to its kind: the gamepad layer for joystick and game-controller events, the
// window for all others. An event of a kind that nobody listens to is dropped.
#include <SDL_events.h>

#include <cstdint>
#include <functional>

namespace marvex::sdl_events {

enum class Listener : std::uint8_t {
    Window,
    Gamepad,
};

using Handler = std::function<void(const SDL_Event&)>;

// Makes `handler` the one listener of its kind; an empty handler stops listening.
void listen(Listener listener, Handler handler);

// SDL_PumpEvents, then every pending event to its listener, in the order they came.
void pump();

// Drops the pending events that no one listens to (so that they do not end a wait for events at once).
void drop_unheard();

} // namespace marvex::sdl_events
