#pragma once
// One game per data folder: a start of the game either becomes the game of
// its data folder (it locks the folder and listens for links) or, when
// another game holds the folder, hands its link to that game and ends
// without touching the folder's files.

#include <memory>
#include <optional>
#include <string>

#include "DataFolderLock.h"
#include "LinkChannel.h"

/// What the game of a data folder holds while it runs.
struct DataFolderClaim {
    std::unique_ptr<DataFolderLock> lock;
    std::unique_ptr<LinkListener> listener;  ///< nullptr when no channel could be opened
};

/// Claims `dataDir` (an existing folder) for this start. Returns nothing when
/// this start is the game: `claim` then holds the lock (listenForLinks then
/// opens its channel). Otherwise
/// returns the exit status: 0 when the running game took `link`, or when
/// there is no link (it says on stderr that the game already runs); 1 when
/// the link could not be handed over (the reason on stderr).
std::optional<int> claimDataFolder(const std::string& dataDir, const std::string& link, DataFolderClaim& claim);

/// Opens the channel of the game that holds `claim`'s lock on `dataDir` (none
/// without the lock): its listener hands every link it takes to the game's
/// main thread as a hand-over. Called once the window is open: the listener's
/// thread would slow the window system's start (its files are read a
/// character at a time, each read locked once a second thread runs). A second
/// start meanwhile finds the folder locked and keeps trying for a while.
void listenForLinks(const std::string& dataDir, DataFolderClaim& claim);
