#pragma once
// The keyboard keys as SDL names them.
#include "app/input/keys.hpp"

#include <optional>

namespace marvex {

// The SDL scancode (SDL_Scancode value) of a host key.
int sdl_scancode(HostKey key);
// The host key of an SDL scancode; none for a key that is not one of them.
std::optional<HostKey> host_key_of_scancode(int code);

} // namespace marvex
