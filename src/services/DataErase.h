#pragma once
// Erasing the save data: everything the game keeps in its data folder (the
// save file, the stored settings, the player's settings, the players' stages
// kept here, the play history, the last shared picture, the analytics line,
// and whatever a later version keeps there too) goes, and the game goes on as
// on a fresh install. The folder is listed rather than its files named, so a
// file added later is never forgotten.

#include <string>
#include <vector>

/// Removes everything the data folder holds but the running game's lock file,
/// and starts the stores that keep copies in memory afresh (the stored
/// settings, the player's settings with what follows them). Returns the
/// names removed; `error` names an entry that could not go ("" when all went).
std::vector<std::string> eraseSaveData(std::string& error);
