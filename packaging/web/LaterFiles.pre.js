// The page's later data: the music and the pictures, fonts and texts of the
// screens after the title, in "pomu-plus-later.data" beside the page, fetched
// once the title's first frame is drawn (the game calls
// Module.pomuLaterFiles.fetch), so the title does not wait for them. A page
// opened on the editor (#edit), whose screen needs them at once, fetches them
// before the game starts. The file (tools/web/make_later_data.py): a 4-byte
// little-endian length, that many bytes of a JSON list of [place, size], then
// the files' bytes in that order. Its files go into the page's file system;
// then `then` runs (the game hears of it) and the window gets the event
// "pomu-later-files". A fetch that fails is tried again, later and later.
(function () {
  if (typeof window !== 'object') return;  // node: every file is on the disk
  var kFile = 'pomu-plus-later.data';
  var later = Module['pomuLaterFiles'] = { here: false, fetching: false };

  // Writes the files the data holds; throws on data that does not add up.
  function unpack(buffer) {
    var view = new DataView(buffer);
    if (buffer.byteLength < 4) throw new Error('no index');
    var indexBytes = view.getUint32(0, true);
    if (4 + indexBytes > buffer.byteLength) throw new Error('the index runs past the end');
    var index = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, indexBytes)));
    var at = 4 + indexBytes;
    var total = index.reduce(function (sum, entry) { return sum + entry[1]; }, 0);
    if (at + total !== buffer.byteLength) throw new Error('the files do not fill it');
    index.forEach(function (entry) {
      var place = entry[0], size = entry[1];
      FS.mkdirTree(place.substring(0, place.lastIndexOf('/')));
      FS.writeFile(place, new Uint8Array(buffer, at, size));
      at += size;
    });
    return index.length;
  }

  later.fetch = function (then) {
    if (later.fetching) return;
    later.fetching = true;
    var attempt = function (waitMs) {
      fetch(kFile)
        .then(function (reply) {
          if (!reply.ok) throw new Error('HTTP status ' + reply.status);
          return reply.arrayBuffer();
        })
        .then(function (buffer) {
          unpack(buffer);
          later.here = true;
          then();
          window.dispatchEvent(new Event('pomu-later-files'));
        })
        .catch(function (e) {
          console.warn('pomu-plus: ' + kFile + ' could not be loaded (' + e + '); trying again in ' + waitMs / 1000 + ' s');
          setTimeout(function () { attempt(Math.min(2 * waitMs, 60000)); }, waitMs);
        });
    };
    attempt(2000);
  };

  if (location.hash === '#edit') {
    Module['preRun'] = [].concat(Module['preRun'] || []);
    Module['preRun'].push(function () {
      addRunDependency('pomu-later-files');
      later.fetch(function () { removeRunDependency('pomu-later-files'); });
    });
  }
})();
