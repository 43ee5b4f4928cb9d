/*
 * Turns a published folder into stages in the store, in two passes. The first reads the count file
 * and then the numbered files through the same bounded JSON reader, and gathers the canonical text
 * of each document in memory. The second writes those texts to the store, so a bad file ends the
 * import before the first insert. A failure returns early with the error set and both counts still
 * 0.
 */
#include "Import.h"

#include <json/reader.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Clock.h"
#include "base/Secrets.h"
#include "stagedoc/StageDocument.h"
#include "stagedoc/StageFile.h"

namespace stageserver {
namespace {

constexpr size_t kLargestReply = 1 << 20;

bool readJson(const std::filesystem::path& path, Json::Value& value, std::string& error) {
    std::error_code ec;
    // On failure file_size returns the largest value of its type, so an unreadable size is refused
    // by the same comparison.
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > kLargestReply) {
        error = path.string() + ": not a file of at most 1 MiB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Json::CharReaderBuilder builder;
    // The parser throws when nesting passes this depth, which is why the call below sits in a try
    // block.
    builder["stackLimit"] = 64;
    std::string problem;
    std::istringstream stream(text.str());
    bool parsed = false;
    try {
        parsed = Json::parseFromStream(builder, stream, &value, &problem);
    } catch (const std::exception&) {
        parsed = false;
    }
    // Callers look up members by name, which JsonCpp allows on an object but not on an array or a
    // number.
    if (!parsed || !value.isObject()) {
        error = path.string() + ": not a JSON object";
        return false;
    }
    return true;
}

}  // namespace

ImportResult importPublished(const std::string& dir, Store& store) {
    ImportResult result;
    const std::filesystem::path root(dir);
    Json::Value count;
    if (!readJson(root / "plus" / "count.json", count, result.error)) return result;
    // A missing "count" reads as null, which is not integral, so it is refused here too.
    if (!count["count"].isIntegral() || count["count"].asLargestInt() < 0 || count["count"].asLargestInt() > 100000) {
        result.error = (root / "plus" / "count.json").string() + ": \"count\" is not a number of stages";
        return result;
    }
    const int n = int(count["count"].asLargestInt());
    std::vector<std::string> documents;
    for (int k = 1; k <= n; ++k) {
        const std::filesystem::path path = root / "plusadditions" / (std::to_string(k) + ".json");
        Json::Value reply;
        if (!readJson(path, reply, result.error)) return result;
        if (!reply["json"].isString()) {
            result.error = path.string() + ": no stage document in \"json\"";
            return result;
        }
        StageFile file;
        std::string error;
        readStageFileText("stage.json", reply["json"].asString(), file, error);
        if (!file.reading.ok()) {
            result.error = path.string() + ": " + file.reading.problems[0].message;
            return result;
        }
        documents.push_back(canonicalStageDocument(file.reading.balls));
    }
    // Taken once before the inserts: with 5 additions held, a returned number 6 counts as added
    // and a returned 3 does not.
    const int before = store.additionCount();
    for (const std::string& document : documents) {
        const Store::Inserted kept = store.insertStage({document, sha256Hex(document), std::nullopt, std::nullopt, nowMillis()});
        if (store.appendAddition(kept.id) > before) ++result.added;
    }
    result.stages = n;
    return result;
}

}  // namespace stageserver
