/*
 * Drains SDL's event queue in batches and routes each event to one of two handlers, held in a
 * static array indexed by Listener. Registering, pumping and flushing all go through the same
 * slots, so a new handler takes effect from the next event on.
 */
#include "app/sdl/sdl_events.hpp"

#include <array>
#include <utility>

namespace marvex::sdl_events {
namespace {

// The joystick and game-controller events are one range of SDL's event types, up to the touch ones.
constexpr Uint32 kFirstPadEvent = SDL_JOYAXISMOTION;
constexpr Uint32 kLastPadEvent = SDL_FINGERDOWN - 1;

bool is_pad_event(Uint32 type)
{
    return type >= kFirstPadEvent && type <= kLastPadEvent;
}

std::array<Handler, 2>& listeners()
{
    static std::array<Handler, 2> handlers;
    return handlers;
}

Handler& of(Listener listener)
{
    return listeners()[static_cast<std::size_t>(listener)];
}

} // namespace

void listen(Listener listener, Handler handler)
{
    of(listener) = std::move(handler);
}

void pump()
{
    SDL_PumpEvents();
    std::array<SDL_Event, 32> events{};
    int count = 0;
    // The loop runs until a batch comes back empty or failed. With 40 events pending, the first
    // pass takes 32, the second 8, and the third ends it.
    while ((count = SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_GETEVENT, SDL_FIRSTEVENT,
                                   SDL_LASTEVENT)) > 0) {
        for (int i = 0; i < count; ++i) {
            const SDL_Event& event = events[static_cast<std::size_t>(i)];
            const Handler& handler = of(is_pad_event(event.type) ? Listener::Gamepad : Listener::Window);
            if (handler) {
                handler(event);
            } else if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) {
                SDL_free(event.drop.file); // SDL hands the text over with the event
            }
        }
    }
}

void drop_unheard()
{
    // Only the gamepad range is flushed; window events stay queued even when the window slot is
    // empty.
    if (!of(Listener::Gamepad)) {
        SDL_FlushEvents(kFirstPadEvent, kLastPadEvent);
    }
}

} // namespace marvex::sdl_events
