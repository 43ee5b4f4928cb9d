// The call from the engine's durable writes into the page's store (defined by
// StoreLoad.pre.js as Module.pomuStore). Without a store (node) every write is
// already where it lasts.
mergeInto(LibraryManager.library, {
  pomu_store_commit: function (folder) {
    var store = Module['pomuStore'];
    return store ? store.commit(UTF8ToString(folder)) : 1;
  },
});
