/*
 * Turns a stage source into the stage an attempt plays. playedStageNumber() picks the number,
 * attemptStageOf() reads the balls from a packed file or the source's own text, and both go into
 * AttemptStage::numbered().
 */
#include "play/StageSource.h"

#include <fstream>
#include <sstream>

#include "play/Progress.h"
#include "stagedoc/LevelFile.h"
#include "stagedoc/StageDocument.h"

namespace {

// A file that cannot be opened gives an empty text, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int playedStageNumber(const StageSource& source) {
    switch (source.kind) {
        case StageSource::Kind::Builtin: return source.stage;
        case StageSource::Kind::LevelText:
            // Only 3 and 4 keep their number; a level text marked 1, 2 or 12 is played as 5.
            return source.stage == 3 || source.stage == 4 ? source.stage : progress::kTutorialStages + 1;
        case StageSource::Kind::Document: return progress::additionalStage(1);
    }
    return 0;
}

bool attemptStageOf(const StageSource& source, const std::string& resourceDir, AttemptStage& stage,
                    std::string& error) {
    const int number = playedStageNumber(source);
    StageReading reading;
    switch (source.kind) {
        case StageSource::Kind::Builtin:
            // Stages 1 and 2 are built by the tutorial itself; short lines of a level file are skipped.
            if (number > 2) reading = readLevelText(readFile(resourceDir + "/data/lvl" + std::to_string(number) + ".csv"));
            break;
        case StageSource::Kind::LevelText: reading = readLevelText(source.text); break;
        case StageSource::Kind::Document:
            reading = readStageDocument(source.text);
            // Only a document can fail here. The first problem alone is reported, and stage is
            // left untouched.
            if (!reading.ok()) {
                error = "the stage document cannot be played: " +
                        (reading.problems.empty() ? std::string() : reading.problems.front().message);
                return false;
            }
            break;
    }
    // For stages 1 and 2 nothing was read, so the number alone goes with an empty reading.
    stage = AttemptStage::numbered(number, std::move(reading.balls));
    return true;
}
