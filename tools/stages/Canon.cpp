// canon and convert: a stage in its other written forms.

#include <cstdio>

#include "stagedoc/StageFile.h"
#include "Verbs.h"
#include "stagedoc/LevelFile.h"
#include "stagedoc/StageDocument.h"

namespace {

// Loads the single file argument of `verb`; false (after printing why) when
// it is missing or has problems, or is a level file no document can hold.
bool loadOne(const char* verb, const std::vector<std::string>& args, StageFile& file) {
    if (args.size() != 1) {
        std::fprintf(stderr, "pomu-stages %s: give exactly one .csv or .json file\n", verb);
        return false;
    }
    std::string error;
    if (!loadStageFile(args[0], file, error)) {
        std::fprintf(stderr, "%s: %s\n", args[0].c_str(), error.c_str());
        return false;
    }
    if (file.kind == StageFile::Kind::Level) addDocumentRangeProblems(file);
    if (!file.reading.ok()) {
        printProblems(file, stderr);
        return false;
    }
    return true;
}

}  // namespace

int runCanon(const std::vector<std::string>& args) {
    StageFile file;
    if (!loadOne("canon", args, file)) return 2;
    std::fputs(canonicalStageText(file.reading.balls).c_str(), stdout);
    return 0;
}

int runConvert(const std::vector<std::string>& args) {
    StageFile file;
    if (!loadOne("convert", args, file)) return 2;
    if (file.kind == StageFile::Kind::Level)
        std::printf("%s\n", canonicalStageDocument(file.reading.balls).c_str());
    else
        std::fputs(formatLevelText(file.reading.balls).c_str(), stdout);
    return 0;
}
