#pragma once
// Private to the file utilities: what makes an atomic write last once it has
// been renamed into place. The build picks one backend: disk/ (the folder's
// entry list is flushed to the disk) or indexeddb/ (a web page: the data
// folder is copied into the browser's IndexedDB after the write returns).

#include <string>

namespace engine {

/// Makes the file just renamed into `folder` last. The disk backend flushes
/// the folder and returns true. A backend whose storage confirms later
/// returns true once the copy has started and reports a copy that fails
/// through reportStorageFailure; false when the storage refuses at once.
bool commitDurableWrite(const std::string& folder);

/// Tells the handler set with FileUtils::setStorageFailureHandler that
/// written data did not reach the lasting storage.
void reportStorageFailure();

}  // namespace engine
