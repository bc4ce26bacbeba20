// SPDX-License-Identifier: GPL-3.0-or-later
// Ruffle asks for an animation frame at the screen's rate (sixty a second)
// and runs the movie's frames as their time comes, so a movie of 24 frames a
// second costs the page sixty rounds of work. Its asks are answered once per
// movie frame instead, in time with the screen still, and with the time that
// frame was due, so that every answer runs exactly one movie frame. A movie
// of 50 frames or more, or before its rate is known, gets every screen frame.
(function () {
  var screenFrame = window.requestAnimationFrame;
  var cancelScreenFrame = window.cancelAnimationFrame;
  var player = null, rate = 0, origin = 0, last = -1, ids = 0, waiting = {}, given = 0;

  // Never a time before one already given, when the pacing starts or stops.
  function give(callback, t) {
    if (t < given) t = given;
    given = t;
    callback(t);
  }

  function movieRate() {
    if (!player || !player.isConnected)
      player = document.querySelector('ruffle-embed,ruffle-object,ruffle-player');
    var metadata = null;
    try { metadata = player && player.metadata; } catch (e) {}
    var r = metadata ? +metadata.frameRate : 0;
    return r > 0 && r < 50 ? r : 0;
  }

  window.requestAnimationFrame = function (callback) {
    var id = ++ids, r = movieRate(), now = performance.now();
    if (!r) {
      waiting[id] = {
        frame: screenFrame.call(window, function (t) {
          delete waiting[id];
          give(callback, t);
        }),
      };
      return id;
    }
    if (r !== rate) {
      rate = r;
      origin = now;
      last = -1;
    }
    var step = 1000 / r;
    var k = Math.max(last + 1, Math.ceil((now - origin) / step));
    var due = origin + k * step;
    function ask() {
      waiting[id] = {
        frame: screenFrame.call(window, function () {
          delete waiting[id];
          if (k > last) last = k;
          give(callback, due);
        }),
      };
    }
    // The screen frame that holds `due` can start up to half a frame before it.
    var wait = due - now - 8;
    if (wait > 1) waiting[id] = { timer: setTimeout(ask, wait) };
    else ask();
    return id;
  };

  window.cancelAnimationFrame = function (id) {
    var w = waiting[id];
    if (!w) return;
    delete waiting[id];
    if (w.timer) clearTimeout(w.timer);
    if (w.frame) cancelScreenFrame.call(window, w.frame);
  };
})();
