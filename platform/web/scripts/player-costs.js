// SPDX-License-Identifier: GPL-3.0-or-later
// What the player needs less of than the engine gives by default, set before
// any of the page's own scripts runs.
(function () {
  // Ruffle asks for the gamepads on every frame, and the first question
  // starts the engine polling them sixty times a second for the page's life;
  // a character on the desktop takes no gamepad input, so there are none.
  try {
    Object.defineProperty(Navigator.prototype, 'getGamepads', {
      value: function () { return []; },
      configurable: true,
      writable: true,
    });
  } catch (e) {}

  // An audio context made with the default "interactive" latency wakes the
  // page and the audio service every ten milliseconds or so, also while
  // nothing sounds; a character's sound is not a live instrument and plays
  // with "playback" latency unless its maker asks otherwise.
  var Context = window.AudioContext;
  if (Context) {
    window.AudioContext = class AudioContext extends Context {
      constructor(options) {
        super(Object.assign({ latencyHint: 'playback' }, options));
      }
    };
  }
})();
