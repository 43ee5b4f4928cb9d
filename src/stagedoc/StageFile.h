#pragma once
// Reading stage files as the stage tool and the editor are given them: level files (.csv) and stage
// documents (.json), by their extension.

#include <cstdio>
#include <string>

#include "stagedoc/BallDescription.h"
#include "stagedoc/StageRanges.h"

struct StageFile {
    enum class Kind { Level, Document } kind = Kind::Level;
    std::string path;
    std::string text;
    /// Every problem of the file: shared cells, values outside the file's
    /// ranges, and what writing it again would lose (StageReading::losses).
    StageReading reading;
    /// The ranges of the file's kind: kDocumentRanges or kLevelRanges.
    const StageRanges& ranges() const;
};

/// Checks `text` as the contents of a file named `path` (its extension tells
/// a level file from a stage document), holding it whole: every loss of the
/// reading is a problem. False with `error` when the extension is neither
/// .csv nor .json.
bool readStageFileText(const std::string& path, std::string text, StageFile& file, std::string& error);

/// Reads and checks `path`. False with `error` (without the path) when the file cannot be read, is
/// not a regular file, is larger than 4 MiB (the game's own bound) or its extension is neither .csv
/// nor .json.
bool loadStageFile(const std::string& path, StageFile& file, std::string& error);

/// Adds a problem for every ball of a level file that a stage document could
/// not hold (values outside the document ranges).
void addDocumentRangeProblems(StageFile& file);

/// Adds the departures from the published document format that the game
/// accepts (values as JSON numbers, text after the document) as problems.
void addFormatProblems(StageFile& file);

/// Prints every problem of `file` as "FILE:LINE: message" on `out`.
void printProblems(const StageFile& file, std::FILE* out);
