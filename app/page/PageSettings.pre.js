// The game in a web page reads its settings from "settings.json" beside the
// page (the same members as the desktop's settings file), and its bundled
// stage folder is the "server/" folder beside the page. Before main() runs
// the file is fetched into the page's files as /settings.json, which the
// program reads with --settings: a missing file gives the defaults ("{}"
// stands in for it), a broken one an error in the console and the defaults.
(function () {
  if (typeof window !== 'object') return;  // node: the command line says it all
  var SETTINGS = '/settings.json';
  Module['arguments'] = [].concat(Module['arguments'] || [],
    ['--settings', SETTINGS, '--bundled-server', new URL('server/', location.href).href]);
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
        console.error('pomu-plus: settings.json could not be fetched (' + e + '); using the default settings');
        return null;
      })
      .then(function (body) {
        FS.writeFile(SETTINGS, body ? new Uint8Array(body) : '{}');
        removeRunDependency('pomu-settings');
      });
  });
})();
