/*
 * Holds the live page as three string literals that work together in the browser. The HTML
 * supplies the elements, the script fills them from the event stream, and the style sheet dresses
 * them by the same ids and class names, so a renamed id or class must change in each text that
 * uses it. In the script, a state event goes through apply, which creates or updates one view per
 * screen label; tick then visits the views at each animation frame and works out their LEDs from
 * the time since the frame arrived. A pattern equal to the last one painted is not painted again.
 */
#include "live_page.h"

namespace ledsim {

// The pointer is to a string literal, so it stays valid for the whole run and the caller must not
// free it; the same holds for the script and the style. The raw string keeps quotes and
// backslashes as written and ends at the first closing parenthesis followed by PAGE and a double
// quote, so the text itself must not contain that sequence.
const char* LivePageHtml() {
    // The script element comes last in the body because the script looks up "screens" and "status"
    // as soon as it runs; placed in the head as it is, it would find neither. Script and style are
    // separate files because the policy sent with the page allows them from the server itself and
    // not inline. Their addresses are relative, so they follow whatever address and port the page
    // was opened with.
    return R"PAGE(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>ledscreen-sim</title>
<link rel="stylesheet" href="page.css">
</head>
<body>
<header><h1>ledscreen-sim</h1><span id="status">connecting</span></header>
<main id="screens"></main>
<script src="page.js"></script>
</body>
</html>
)PAGE";
}

// The page draws what the emulator sends: each section's lit LEDs at rest and
// the timeline of its effect, computed by the emulator's effect model. The
// page only looks up the keyframe in force and moves the LEDs by it, so the
// effects here are the emulator's, on its clock.
//
// ?at=MS in the address shows every screen still, MS ms after its frame arrived.
const char* LivePageScript() {
    // keyAt wraps the time by cycleMs and searches for the last key not after it: with keys at 0,
    // 400 and 700 in a cycle of 1000, 2500 ms becomes 500 and gives the key at 400. Rounding mid
    // up lets lo = mid make progress; rounding down could loop for ever. In apply, style must be
    // set before board runs, and the board must exist before draw copies it. Subtracting ageMs
    // puts start at the frame's arrival on the page's clock. A new frame clears lit, so it is
    // painted and noted in page.drawn even if its LEDs look unchanged.
    return R"PAGE('use strict';
(function () {
  var query = new URLSearchParams(window.location.search);
  var frozenAt = query.has('at') ? Number(query.get('at')) : null;
  var list = document.getElementById('screens');
  var status = document.getElementById('status');
  var style = null;
  var views = {};

  // What has been drawn, for whoever looks (the tests do).
  var page = window.ledsim = { connected: false, drawn: {} };

  function rgb(c) { return 'rgb(' + c[0] + ',' + c[1] + ',' + c[2] + ')'; }

  // The keyframe [atMs, dx, dy, visible] in force ms after the frame arrived.
  function keyAt(section, ms) {
    var keys = section.keys;
    if (keys.length === 0) return [0, 0, 0, 1];
    if (section.cycleMs <= 0) return keys[keys.length - 1];
    var t = ms <= 0 ? 0 : ms % section.cycleMs;
    var lo = 0, hi = keys.length - 1;
    while (lo < hi) {
      var mid = (lo + hi + 1) >> 1;
      if (keys[mid][0] <= t) lo = mid; else hi = mid - 1;
    }
    return keys[lo];
  }

  // Which section lights each LED: its index + 1, 0 for dark. Later sections
  // draw over earlier ones; each is clipped to its area and to the screen.
  function compose(screen, ms) {
    var w = screen.width, h = screen.height;
    var lit = new Int32Array(w * h);
    screen.sections.forEach(function (s, i) {
      var k = keyAt(s, ms);
      if (!k[3]) return;
      var a = s.area, runs = s.runs;
      for (var j = 0; j < runs.length; j += 3) {
        var y = runs[j] + k[2];
        if (y < a[1] || y > a[3] || y >= h) continue;
        var x = runs[j + 1] + k[1];
        for (var end = x + runs[j + 2]; x < end; ++x) {
          if (x >= a[0] && x <= a[2] && x < w) lit[y * w + x] = i + 1;
        }
      }
    });
    return lit;
  }

  function centre(i) { return style.margin + i * style.pitch + Math.floor(style.pitch / 2) + 0.5; }

  function dot(ctx, x, y, colour) {
    ctx.fillStyle = colour;
    ctx.beginPath();
    ctx.arc(centre(x), centre(y), style.radius, 0, 2 * Math.PI);
    ctx.fill();
  }

  // The dark board of a screen, drawn once per size.
  function board(w, h) {
    var c = document.createElement('canvas');
    c.width = 2 * style.margin + w * style.pitch;
    c.height = 2 * style.margin + h * style.pitch;
    var ctx = c.getContext('2d');
    ctx.fillStyle = rgb(style.board);
    ctx.fillRect(0, 0, c.width, c.height);
    var unlit = rgb(style.unlit);
    for (var y = 0; y < h; ++y) for (var x = 0; x < w; ++x) dot(ctx, x, y, unlit);
    return c;
  }

  function same(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  function draw(view, now) {
    var s = view.screen;
    if (!s || s.width === 0) return;
    var lit = compose(s, frozenAt !== null ? frozenAt : now - view.start);
    if (same(lit, view.lit)) return;
    view.lit = lit;
    var ctx = view.ctx;
    ctx.drawImage(view.board, 0, 0);
    var colours = s.sections.map(function (sec) { return rgb(sec.colour); });
    for (var y = 0; y < s.height; ++y) {
      for (var x = 0; x < s.width; ++x) {
        var n = lit[y * s.width + x];
        if (n) dot(ctx, x, y, colours[n - 1]);
      }
    }
    page.drawn[s.label] = s.frame;
  }

  function element(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function makeView(s) {
    var card = element('section', 'screen');
    card.appendChild(element('h2', null, s.label));
    card.appendChild(element('p', 'behaviour', s.behaviour));
    var canvas = element('canvas');
    canvas.dataset.screen = s.label;
    card.appendChild(canvas);
    var waiting = element('p', 'waiting', 'waiting for a frame');
    card.appendChild(waiting);
    var reports = element('ol', 'reports');
    card.appendChild(reports);
    list.appendChild(card);
    return { canvas: canvas, ctx: canvas.getContext('2d'), waiting: waiting, reports: reports,
             frame: 0, start: 0, screen: null, board: null, size: '', lit: null, shownReports: '' };
  }

  function showReports(view, reports) {
    var key = reports.map(function (r) { return r.frame; }).join(',');
    if (key === view.shownReports) return;
    view.shownReports = key;
    view.reports.textContent = '';
    reports.forEach(function (r) {
      var item = element('li', r.malformed ? 'malformed' : null);
      item.appendChild(element('pre', null, r.text));
      view.reports.appendChild(item);
    });
  }

  function apply(state) {
    style = state.style;
    var now = performance.now();
    state.screens.forEach(function (s) {
      var view = views[s.label] || (views[s.label] = makeView(s));
      if (s.frame !== view.frame) {
        view.frame = s.frame;
        view.start = now - s.ageMs;
        view.lit = null;
      }
      view.screen = s;
      var size = s.width + 'x' + s.height;
      if (s.width > 0 && size !== view.size) {
        view.size = size;
        view.board = board(s.width, s.height);
        view.canvas.width = view.board.width;
        view.canvas.height = view.board.height;
        view.lit = null;
      }
      view.canvas.hidden = s.width === 0;
      view.waiting.hidden = s.width !== 0;
      showReports(view, s.reports);
      draw(view, now);
    });
  }

  function tick(now) {
    Object.keys(views).forEach(function (label) { draw(views[label], now); });
    window.requestAnimationFrame(tick);
  }

  // The browser retries a stream that breaks, but not one the emulator
  // refused (it serves a limited number at once): that one is opened again
  // after a pause.
  function listen() {
    var events = new EventSource('events');
    events.addEventListener('state', function (e) { apply(JSON.parse(e.data)); });
    events.onopen = function () { page.connected = true; status.textContent = 'live'; };
    events.onerror = function () {
      page.connected = false;
      status.textContent = 'reconnecting';
      if (events.readyState === EventSource.CLOSED) window.setTimeout(listen, 2000);
    };
  }
  listen();
  window.requestAnimationFrame(tick);
})();
)PAGE";
}

// Besides the fixed elements of the HTML, the rules match classes that makeView and showReports
// give to what they create: screen, behaviour, waiting, reports and malformed. A class renamed on
// one side loses its look without any error.
const char* LivePageStyle() {
    // The canvas has the board's full size in pixels; max-width shrinks it to a narrow window. The
    // malformed rule outweighs the plain li rule by its extra class, so the border turns red.
    // pre-wrap keeps a report's line breaks and still folds long lines. LED and board colours are
    // not set here, as they arrive with the state.
    return R"PAGE(body { margin: 0; background: #1b1b1e; color: #d8d8dc; font: 14px/1.4 sans-serif; }
header { display: flex; align-items: baseline; gap: 1em; padding: 0.6em 1.2em; background: #111114; }
h1 { font-size: 1.2em; margin: 0; }
#status { color: #8c8c94; }
main { padding: 1em 1.2em; }
.screen { margin-bottom: 2em; }
.screen h2 { font: bold 1.1em monospace; margin: 0; }
.behaviour { margin: 0.2em 0 0.6em; color: #8c8c94; }
canvas { display: block; max-width: 100%; image-rendering: pixelated; }
.waiting { color: #8c8c94; font-style: italic; }
.reports { list-style: none; padding: 0; margin: 0.8em 0 0; }
.reports li { border-left: 3px solid #3a6; padding-left: 0.6em; margin-bottom: 0.5em; }
.reports li.malformed { border-left-color: #d44; }
.reports pre { margin: 0; white-space: pre-wrap; font-size: 12px; }
)PAGE";
}

}  // namespace ledsim
