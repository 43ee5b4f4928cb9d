#pragma once
// The JSON shapes the API speaks (server/openapi.yaml describes each): stages
// in full and in a page, players, drops, page cursors and limits.

#include <json/value.h>

#include <optional>
#include <string>

#include "http/Message.h"
#include "store/Records.h"

namespace stageserver {

/// {"id", "name"} of a stage's author, or null for an imported stage.
Json::Value authorJson(const std::optional<std::string>& id, const std::optional<std::string>& name);

/// A stage with its document and counters (never its proof: that is the solution).
Json::Value stageJson(const StageRecord& stage);

/// The compact text of stageJson(stage), written at once: every stage fetch
/// answers it, and building the tree costs more than the rest of the reply.
std::string stageText(const StageRecord& stage);

/// A stage in a page: the same without the document.
Json::Value stageSummaryJson(const StageRecord& stage);

/// Reads {"size": 0|1|2, "x": 0…640, "at": 0…30} into `drop`; false with `why`.
bool readDrop(const Json::Value& value, ProofDrop& drop, std::string& why);

/// The cursor after `stage` in `order`: "n<created>.<id>" or "p<plays>.<id>".
std::string cursorAfter(StageOrder order, const StageRecord& stage);
/// Reads a cursor of `order`; nullopt when it is not one.
std::optional<PageCursor> readCursor(StageOrder order, const std::string& text);

/// The query's "limit": `fallback` when absent, else a whole number from 1 to
/// `most`; false with `why` otherwise.
bool readLimit(const Target& target, int fallback, int most, int& limit, std::string& why);

}  // namespace stageserver
