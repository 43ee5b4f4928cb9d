// The page around the game: the canvas, the console as the game's output,
// the page's address options, what the page shows while the game loads (a
// bar of the bytes fetched) or after it has ended, and the short notices the
// game's host shows over it.
(function () {
  'use strict';
  var status = document.getElementById('status');
  var statusText = document.getElementById('status-text');
  var progress = document.getElementById('progress');
  var notice = document.getElementById('notice');
  var args = [];
  // ?trace: the game's trace events on the console, one JSON object a line.
  if (new URLSearchParams(location.search).has('trace')) args.push('--trace');

  // The browser's own keys stay the browser's (reload, full screen, the
  // developer tools, shortcuts with Ctrl or Cmd): the game never sees them.
  // Ctrl+Z and Ctrl+Shift+Z are the editor's undo and redo: they, and Ctrl
  // and Shift themselves (which the game must see held), reach the game.
  window.addEventListener('keydown', function (event) {
    var undoKey = event.ctrlKey && !event.altKey && !event.metaKey && (event.key === 'z' || event.key === 'Z');
    if (undoKey || event.key === 'Control' || event.key === 'Shift') return;
    if (event.ctrlKey || event.metaKey || /^F(5|11|12)$/.test(event.key)) event.stopImmediatePropagation();
  }, true);
  // No pinch zoom in Safari (its gesture events come besides the touches).
  document.addEventListener('gesturestart', function (event) { event.preventDefault(); });

  function showStatus(kind, text) {
    status.className = kind;
    statusText.textContent = text;
  }

  var noticeTimer = 0;
  window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: args,
    print: function (line) { console.log(line); },
    printErr: function (line) { console.warn(line); },
    setStatus: function (text) {
      if (status.className === 'ended' || status.className === 'failed') return;
      if (!text) {
        showStatus('done', '');
        return;
      }
      // Emscripten reports the data download as "Downloading data... (n/m)".
      var bytes = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text);
      if (bytes && Number(bytes[2]) > 0) progress.value = Number(bytes[1]) / Number(bytes[2]);
      statusText.textContent = 'Loading…';
    },
    // The game could not start (it says why on the console).
    onExit: function (code) {
      showStatus('failed', 'The game could not start (status ' + code + '); the console says why.');
    },
    onAbort: function (what) {
      showStatus('failed', 'The game stopped: ' + what);
    },
    // The game ended (its quit, as on a phone): a tap anywhere starts it again.
    onGameEnded: function () {
      showStatus('ended', 'Pomu+ has ended. Tap to play again.');
      status.addEventListener('pointerdown', function () { location.reload(); });
      document.addEventListener('keydown', function (event) {
        if (event.key === 'Enter' || event.key === ' ') location.reload();
      });
    },
    // A short notice over the game (what a share did), gone after a while.
    pomuNotice: function (text) {
      notice.textContent = text;
      notice.classList.add('shown');
      clearTimeout(noticeTimer);
      noticeTimer = setTimeout(function () { notice.classList.remove('shown'); }, 4000);
    }
  };
})();
