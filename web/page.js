// The page around the game: the canvas, the console as the game's output,
// the page's address options, and what the page shows while the game loads
// or after it has ended.
(function () {
  'use strict';
  var status = document.getElementById('status');
  var args = [];
  // ?trace: the game's trace events on the console, one JSON object a line.
  if (new URLSearchParams(location.search).has('trace')) args.push('--trace');

  // The browser's own keys stay the browser's (reload, full screen, the
  // developer tools, shortcuts with Ctrl or Cmd): the game never sees them.
  window.addEventListener('keydown', function (event) {
    if (event.ctrlKey || event.metaKey || /^F(5|11|12)$/.test(event.key)) event.stopImmediatePropagation();
  }, true);
  // No pinch zoom in Safari (its gesture events come besides the touches).
  document.addEventListener('gesturestart', function (event) { event.preventDefault(); });

  window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: args,
    print: function (line) { console.log(line); },
    printErr: function (line) { console.warn(line); },
    setStatus: function (text) {
      // Emscripten reports the data download as "Downloading data... (n/m)".
      if (!status.classList.contains('ended')) status.textContent = text ? 'Loading…' : '';
    },
    // The game could not start (it says why on the console).
    onExit: function (code) {
      status.classList.remove('ended');
      status.textContent = 'The game could not start (status ' + code + '); the console says why.';
    },
    onAbort: function (what) {
      status.classList.remove('ended');
      status.textContent = 'The game stopped: ' + what;
    },
    // The game ended (its quit, as on a phone): a tap starts it again.
    onGameEnded: function () {
      status.textContent = 'Pomu+ has ended. Tap to play again.';
      status.classList.add('ended');
      status.addEventListener('click', function () { location.reload(); });
    }
  };
})();
