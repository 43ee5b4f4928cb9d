// Atomic writes in a web page: the data folder lives in the page's memory and
// is copied into the browser's IndexedDB after every durable write
// (StoreCopy.lib.js); StoreLoad.pre.js loaded it from there before main()
// ran. Under node (tests) there is no IndexedDB and the files are the host's.

#include <emscripten/emscripten.h>

#include "engine/io/DurableStore.h"

extern "C" {
/// StoreCopy.lib.js: starts the copy of the data folder when `folder` lies in
/// it; 0 when the browser refused the storage.
int pomu_store_commit(const char* folder);

/// Called by the scripts when a copy into IndexedDB failed (full storage, or
/// the storage went away).
EMSCRIPTEN_KEEPALIVE void pomu_store_failed() { engine::reportStorageFailure(); }
}

namespace engine {

bool commitDurableWrite(const std::string& folder) { return pomu_store_commit(folder.c_str()) != 0; }

}  // namespace engine
