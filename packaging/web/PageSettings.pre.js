// The game in a web page reads its settings from "settings.json" beside the
// page (the same members as the desktop's settings file). Before main() runs
// the file is fetched into the page's files as /settings.json, where the page
// program reads it: a missing file leaves the defaults, a broken one gives an
// error in the console and the defaults.
(function () {
  if (typeof window !== 'object') return;  // node: the command line says it all
  Module['preRun'] = [].concat(Module['preRun'] || []);
  Module['preRun'].push(function () {
    addRunDependency('pomu-settings');
    fetch('settings.json', { cache: 'no-cache' })
      .then(function (reply) {
        if (reply.ok) return reply.arrayBuffer();
        if (reply.status !== 404) console.error('pomu-plus: settings.json: HTTP status ' + reply.status + ' (using the default settings)');
        return null;
      })
      .catch(function (e) {
        console.warn('pomu-plus: settings.json could not be fetched (' + e + '); using the default settings');
        return null;
      })
      .then(function (body) {
        if (body) FS.writeFile('/settings.json', new Uint8Array(body));
        removeRunDependency('pomu-settings');
      });
  });
})();
