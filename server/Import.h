#pragma once
// A folder made by `pomu-stages publish` (plus/count.json and
// plusadditions/1.json … N.json) becomes the additional stages: each
// document is checked with the stage checks and kept in its canonical form,
// in the folder's order, after the additional stages the database has.
// Nothing is kept unless every stage of the folder is sound; a stage the
// database holds already keeps its id and number.

#include <string>

#include "store/Store.h"

namespace stageserver {

struct ImportResult {
    int stages = 0;   ///< stages in the folder
    int added = 0;    ///< of them, new additional stages
    std::string error;  ///< set when nothing was imported
};

ImportResult importPublished(const std::string& dir, Store& store);

}  // namespace stageserver
