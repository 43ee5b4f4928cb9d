// The data folder of the game in a web page ("/data", the writable folder a
// page program gives the engine) kept in the browser's IndexedDB: database
// "pomu-plus", object store "files", one record per file (its path under the
// folder as key, its bytes as value).
//
// - Before main() runs, every stored file is written into the folder, so the
//   game reads nothing before its save data is there.
// - After each durable write the engine calls commit(): the whole folder is
//   compared with what the store holds and the difference goes into one
//   readwrite transaction. IndexedDB applies a transaction whole or not at
//   all, so the store always holds either the last copy or the one before
//   it, never half a file; copies run one at a time, and writes made during
//   one are copied right after it.
// - A copy that fails (the storage full) keeps the store as it was and tells
//   the engine (Module._pomu_store_failed), which shows the save-failure
//   alert. Storage the browser refuses (blocked, private modes) is never
//   written: the game plays on from memory and every durable write fails.
// - The site's data cleared while the page is open (the browser deletes the
//   database and closes the page's connection): the next copy opens the
//   database anew and puts every file of the folder into it.
// - settled() gives a promise of the end of the copies in flight, resolved
//   with { ok, fault } (for tests and for a page about to go away).
(function () {
  if (typeof window !== 'object') return;  // node: the host's files, no IndexedDB
  var FOLDER = '/data';
  var DB_NAME = 'pomu-plus', FILES = 'files';
  var store = {
    folder: FOLDER,
    fault: '',        // why the storage is refused or the last copy failed; '' when fine
    refused: false,
    db: null,
    kept: new Map(),  // what the store holds: path under the folder -> bytes
    busy: false,
    again: false,
    waiters: [],
  };
  Module['pomuStore'] = store;

  function faultText(e) {
    return e ? (e.name ? e.name + (e.message ? ': ' + e.message : '') : String(e)) : 'unknown error';
  }

  function openDatabase() {
    return new Promise(function (resolve, reject) {
      var request;
      try {
        request = indexedDB.open(DB_NAME, 1);
      } catch (e) {
        reject(e);
        return;
      }
      request.onupgradeneeded = function () { request.result.createObjectStore(FILES); };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function (event) {
        event.preventDefault();
        reject(request.error);
      };
      request.onblocked = function () { reject(new Error('blocked by another page of this game')); };
    });
  }

  /// Takes `db` as the store's database; when the browser closes it or deletes
  /// it (the site's data cleared), the store holds nothing any more and the
  /// next copy opens it again.
  function adopt(db) {
    store.db = db;
    var lost = function () {
      if (store.db !== db) return;
      store.db = null;
      store.kept = new Map();
    };
    db.onversionchange = function () {
      db.close();
      lost();
    };
    db.onclose = lost;
  }

  function parentOf(path) { return path.substring(0, path.lastIndexOf('/')); }

  function loadFiles(db) {
    return new Promise(function (resolve, reject) {
      var transaction = db.transaction(FILES, 'readonly');
      var files = transaction.objectStore(FILES);
      var keys = files.getAllKeys(), values = files.getAll();
      transaction.oncomplete = function () {
        try {
          for (var i = 0; i < keys.result.length; i++) {
            var path = FOLDER + '/' + keys.result[i];
            var bytes = new Uint8Array(values.result[i]);
            FS.mkdirTree(parentOf(path));
            FS.writeFile(path, bytes);
            store.kept.set(keys.result[i], bytes);
          }
          resolve();
        } catch (e) {
          reject(e);
        }
      };
      transaction.onabort = function () { reject(transaction.error); };
    });
  }

  /// Every regular file under the folder (temporaries of atomic writes left out).
  function folderFiles(dir, prefix, out) {
    FS.readdir(dir).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var path = dir + '/' + name, key = prefix + name, mode = FS.stat(path).mode;
      if (FS.isDir(mode)) folderFiles(path, key + '/', out);
      else if (FS.isFile(mode) && name.indexOf('.tmp-') < 0) out.set(key, FS.readFile(path));
    });
    return out;
  }

  function sameBytes(a, b) {
    if (!a || a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  function finish(ok, error) {
    store.busy = false;
    if (!ok) {
      store.fault = faultText(error);
      console.error('pomu-plus: the save data could not be stored in this browser (' + store.fault + ')');
      if (Module['_pomu_store_failed']) Module['_pomu_store_failed']();
    } else {
      store.fault = '';
    }
    if (store.again) {
      store.again = false;
      copy();
      return;
    }
    var waiters = store.waiters;
    store.waiters = [];
    waiters.forEach(function (resolve) { resolve({ ok: ok, fault: store.fault }); });
  }

  /// True when `e` says the database connection went (the site's data
  /// cleared): a transaction that cannot start, or one the closing ended.
  function connectionLost(e) {
    return !!e && (e.name === 'InvalidStateError' || e.name === 'AbortError');
  }

  /// How often a copy opens the database anew when its connection went
  /// (the browser may still be clearing the site's data the first time).
  var REOPENINGS = 3;

  /// Copies the folder's changes into the store; `reopened` counts the times
  /// its database was opened anew for this copy. A connection found gone is
  /// opened anew and everything is copied.
  function copy(reopened) {
    reopened = reopened || 0;
    store.busy = true;
    if (!store.db) {
      openDatabase().then(function (db) {
        adopt(db);
        copy(reopened + 1);
      }, function (e) {
        // Opened while the browser still deletes the database: a moment later.
        if (reopened < REOPENINGS && connectionLost(e)) copyAnew(reopened + 1);
        else finish(false, e);
      });
      return;
    }
    var now, transaction = null;
    try {
      now = folderFiles(FOLDER, '', new Map());
      var puts = [], removals = [];
      now.forEach(function (bytes, key) { if (!sameBytes(store.kept.get(key), bytes)) puts.push(key); });
      store.kept.forEach(function (bytes, key) { if (!now.has(key)) removals.push(key); });
      if (puts.length === 0 && removals.length === 0) {
        finish(true);
        return;
      }
      transaction = store.db.transaction(FILES, 'readwrite');
      var files = transaction.objectStore(FILES);
      puts.forEach(function (key) { files.put(now.get(key), key); });
      removals.forEach(function (key) { files.delete(key); });
    } catch (e) {
      if (transaction) try { transaction.abort(); } catch (ignored) {}
      if (reopened < REOPENINGS && connectionLost(e)) {
        copyAnew(reopened);
        return;
      }
      finish(false, e);
      return;
    }
    transaction.oncomplete = function () {
      store.kept = now;
      finish(true);
    };
    transaction.onabort = function () {
      if (reopened < REOPENINGS && connectionLost(transaction.error)) copyAnew(reopened);
      else finish(false, transaction.error);
    };
  }

  /// Opens the database again (a moment later) and copies the whole folder into it.
  function copyAnew(reopened) {
    store.db = null;
    store.kept = new Map();
    setTimeout(function () { copy(reopened); }, 100);
  }

  /// Starts a copy of the folder after a durable write in `folder`; 0 when the
  /// storage is refused.
  store.commit = function (folder) {
    if (folder !== FOLDER && folder.indexOf(FOLDER + '/') !== 0) return 1;  // not the kept folder
    if (store.refused) {
      if (Module['_pomu_store_failed']) Module['_pomu_store_failed']();
      return 0;
    }
    if (store.busy) store.again = true;
    else copy();
    return 1;
  };

  store.settled = function () {
    if (!store.busy) return Promise.resolve({ ok: !store.fault, fault: store.fault });
    return new Promise(function (resolve) { store.waiters.push(resolve); });
  };

  function refuse(e) {
    store.refused = true;
    store.fault = faultText(e);
    console.error('pomu-plus: this browser keeps no save data (' + store.fault +
                  '); progress lasts only until the page closes');
  }

  Module['preRun'] = [].concat(Module['preRun'] || []);
  Module['preRun'].push(function () {
    FS.mkdirTree(FOLDER);
    addRunDependency('pomu-store');
    openDatabase()
      .then(function (db) {
        adopt(db);
        return loadFiles(db);
      })
      .catch(refuse)
      .then(function () { removeRunDependency('pomu-store'); });
  });
})();
