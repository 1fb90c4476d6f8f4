// The first connected gamepad with the standard mapping, as the worker's pad message: the D-pad,
// the bottom and right-hand face buttons, Start and Back as bits, and both sticks. The worker maps
// them to console buttons with the program's one pad mapping (marvex_pad_buttons).
'use strict';

// Standard-mapping button numbers for bits 0 to 7: up, down, left, right, bottom face, right face,
// Start, Back.
const kPadButtonIndices = [12, 13, 14, 15, 0, 1, 9, 8];

function gamepadMessage() {
  const pads = navigator.getGamepads ? navigator.getGamepads() : [];
  const pad = Array.from(pads).find((p) => p && p.connected && p.mapping === 'standard');
  if (!pad) {
    return { type: 'pad', connected: false, digital: 0, axes: [0, 0, 0, 0] };
  }
  const pressed = (i) => (pad.buttons[i] && pad.buttons[i].pressed ? 1 : 0);
  const digital = kPadButtonIndices.reduce((bits, index, bit) => bits | (pressed(index) << bit), 0);
  const axis = (i) => pad.axes[i] || 0;
  // The Gamepad API's Y grows downwards; the program's mapping takes Y positive up.
  return { type: 'pad', connected: true, digital, axes: [axis(0), -axis(1), axis(2), -axis(3)] };
}
