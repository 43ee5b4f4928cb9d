#include "stagedoc/StageFile.h"

#include <algorithm>
#include <cstdio>

#include "engine/io/FileUtils.h"
#include "stagedoc/LevelFile.h"
#include "stagedoc/StageDocument.h"
#include "stagedoc/StageRanges.h"

namespace {

// The size test comes first because the unsigned subtraction would wrap round for a name shorter
// than the extension.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The sort is stable, so problems on one line keep the order in which they were added: the
// reader's, then shared cells, then those of the add functions.
void sortProblems(StageFile& file) {
    std::stable_sort(file.reading.problems.begin(), file.reading.problems.end(),
                     [](const StageProblem& a, const StageProblem& b) { return a.line < b.line; });
}


/// The kind a file's name gives; false when it is neither.
bool kindOfName(const std::string& path, StageFile::Kind& kind) {
    // The match is case-sensitive: "a.CSV" is neither kind.
    if (endsWith(path, ".csv")) kind = StageFile::Kind::Level;
    else if (endsWith(path, ".json")) kind = StageFile::Kind::Document;
    else return false;
    return true;
}

constexpr const char* kNotAStageName = "not a level file (.csv) or a stage document (.json)";

}  // namespace

bool loadStageFile(const std::string& path, StageFile& file, std::string& error) {
    StageFile::Kind kind;
    // The name is tested before the disk is touched, so a wrong extension is reported even when
    // the file does not exist.
    if (!kindOfName(path, kind)) {
        file = StageFile{};
        error = kNotAStageName;
        return false;
    }
    std::string text;
    // Opened without blocking: a named pipe or a device is refused, not waited on or read for ever.
    const engine::FileRead read = engine::FileUtils::readFile(path, engine::FileUtils::kMaxReadBytes, text);
    if (!read.ok()) {
        file = StageFile{};
        error = read.status == engine::FileRead::Status::Missing ? "cannot be read" : "cannot be read: " + read.error;
        return false;
    }
    return readStageFileText(path, std::move(text), file, error);
}

const StageRanges& StageFile::ranges() const { return kind == Kind::Document ? kDocumentRanges : kLevelRanges; }

bool readStageFileText(const std::string& path, std::string text, StageFile& file, std::string& error) {
    file = StageFile{};
    file.path = path;
    if (!kindOfName(path, file.kind)) {
        error = kNotAStageName;
        return false;
    }
    file.text = std::move(text);

    // The document ranges are part of reading a document; a level file's balls
    // are held to the level ranges here. What the game would read past but a
    // written stage could not keep is a problem too: nothing opened here is
    // changed on its way back out.
    StageReading& reading = file.reading;
    reading = file.kind == StageFile::Kind::Document ? readStageDocument(file.text) : readLevelText(file.text);
    if (file.kind == StageFile::Kind::Level)
        for (size_t i = 0; i < reading.balls.size(); ++i)
            if (std::string fault = rangeFault(reading.balls[i], kLevelRanges); !fault.empty())
                reading.problems.push_back({reading.ballLines[i], ballName(reading.balls[i]) + ": " + fault});
    for (const StageProblem& p : reading.losses) reading.problems.push_back(p);
    for (StageProblem& p : sharedCellProblems(reading)) reading.problems.push_back(std::move(p));
    sortProblems(file);
    return true;
}

void addDocumentRangeProblems(StageFile& file) {
    for (size_t i = 0; i < file.reading.balls.size(); ++i)
        if (std::string fault = rangeFault(file.reading.balls[i]);
            !fault.empty() && rangeFault(file.reading.balls[i], kLevelRanges).empty())  // else said already
            file.reading.problems.push_back({file.reading.ballLines[i], ballName(file.reading.balls[i]) +
                                                                            ": not possible in a stage document: " + fault});
    sortProblems(file);
}

void addFormatProblems(StageFile& file) {
    // The faults are copied, so formatFaults stays intact and a second call would list them twice.
    for (const StageProblem& p : file.reading.formatFaults) file.reading.problems.push_back(p);
    sortProblems(file);
}

void printProblems(const StageFile& file, std::FILE* out) {
    for (const StageProblem& p : file.reading.problems)
        std::fprintf(out, "%s:%d: %s\n", file.path.c_str(), p.line, p.message.c_str());
}
