#pragma once
// The additional stages bundled with the game, read as the embedded server
// delivers them: "server/plus/count.json" gives their number and
// "server/plusadditions/N.json" (N = 1 … count) are replies whose "json"
// member is the stage document.

#include <string>
#include <vector>

/// One bundled additional stage.
struct BundledStage {
    int n = 0;             ///< additional stage n, the game's stage 50 + n
    std::string relative;  ///< the reply inside the resources: "server/plusadditions/N.json"
    std::string path;      ///< the reply's full path
    std::string document;  ///< the stage document
};

/// The bundled additional stages of the resources folder `dir`, in order; none
/// when it has no server folder. False with `error` when a file is not what
/// the server would deliver.
bool readBundledStages(const std::string& dir, std::vector<BundledStage>& stages, std::string& error);
