// The game in a web page can be added to the home screen and played offline:
// this names the web app manifest beside the page and registers the service
// worker beside it, which keeps every file of the page (made by the build:
// tools/web/make_service_worker.py).
(function () {
  if (typeof window !== 'object' || typeof document !== 'object') return;  // node
  if (!document.querySelector('link[rel="manifest"]')) {
    var link = document.createElement('link');
    link.rel = 'manifest';
    link.href = 'manifest.webmanifest';
    document.head.appendChild(link);
  }
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('service-worker.js').catch(function (e) {
      console.error('pomu-plus: no offline copy of the game (' + e + ')');
    });
  }
})();
