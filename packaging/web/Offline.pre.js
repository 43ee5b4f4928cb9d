// The game in a web page can be added to the home screen and played offline:
// this names the web app manifest beside the page and registers the service
// worker beside it, which keeps every file of the page (made by the build:
// tools/web/make_service_worker.py). The worker is registered once the page's
// later data is in (LaterFiles.pre.js): its first copy of every file would
// otherwise share the connection with what the title and the next screens wait for.
(function () {
  if (typeof window !== 'object' || typeof document !== 'object') return;  // node
  if (!document.querySelector('link[rel="manifest"]')) {
    var link = document.createElement('link');
    link.rel = 'manifest';
    link.href = 'manifest.webmanifest';
    document.head.appendChild(link);
  }
  // Asked for a newer worker at every start: a new build replaces the copy at
  // the next visit (the browser's own check may come much later).
  function register() {
    navigator.serviceWorker.register('service-worker.js')
      .then(function (registration) { return registration.update(); })
      .catch(function (e) { console.warn('pomu-plus: the offline copy of the game was not updated (' + e + ')'); });
  }
  if (!('serviceWorker' in navigator)) return;
  var later = Module['pomuLaterFiles'];
  if (later && !later.here) window.addEventListener('pomu-later-files', register, { once: true });
  else register();
})();
