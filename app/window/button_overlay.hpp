#pragma once
// The button state of `--show-gamepad`, drawn over the picture.
#include "app/files/presentation.hpp"
#include "core/player/buttons.hpp"

namespace marvex {

// The eight 8 x 8 button squares of `--show-gamepad` for `held`, drawn into the presentation image.
void draw_button_overlay(PresentationImage& image, const ButtonSet& held);

} // namespace marvex
