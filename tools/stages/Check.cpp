// check: every problem of every file (departures from the published document
// format included), and each clean file built by the real game layer to see
// that the game makes the same balls.

#include <cstdio>

#include "stagedoc/StageFile.h"
#include "Verbs.h"
#include "screens/game/StageSimulation.h"

namespace {

// Opens the stage in a headless game, chooses a size and counts the stage
// balls on the field; "" when they match the file.
std::string gameBuildProblem(HeadlessGame& game, const StageFile& file) {
    std::shared_ptr<GameLayer> layer;
    if (file.kind == StageFile::Kind::Level) {
        game.setLevelText(5, file.text);
        layer = game.openStage(5);
    } else {
        layer = game.openDocument(1, file.text);
    }
    if (!layer || !game.chooseSize(1)) return "the game could not start the stage";
    game.step();
    if (game.layer() != layer) return "the game could not build the stage";
    size_t built = layer->balls().size();
    if (built != file.reading.balls.size())
        return "the game built " + std::to_string(built) + " balls, the file describes " +
               std::to_string(file.reading.balls.size());
    return "";
}

}  // namespace

int runCheck(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fputs("pomu-stages check: give one or more .csv or .json files\n", stderr);
        return 2;
    }
    HeadlessGameOptions options;
    options.resourceDir = resourceDir();
    HeadlessGame game(options);
    bool anyProblem = false;
    for (const std::string& path : args) {
        StageFile file;
        std::string error;
        if (!loadStageFile(path, file, error)) {
            std::printf("%s:0: %s\n", path.c_str(), error.c_str());
            anyProblem = true;
            continue;
        }
        if (file.reading.ok()) {
            if (std::string problem = gameBuildProblem(game, file); !problem.empty())
                file.reading.problems.push_back({1, problem});
        }
        // The game plays such documents, but they are not in the format authors publish.
        addFormatProblems(file);
        printProblems(file, stdout);
        anyProblem = anyProblem || !file.reading.ok();
    }
    return anyProblem ? 1 : 0;
}
