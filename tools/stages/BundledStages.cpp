#include "BundledStages.h"

#include <json/reader.h>
#include <json/value.h>

#include <filesystem>
#include <fstream>

namespace {

// Parses a JSON file into `value`; false when it cannot be read or parsed.
bool readJsonFile(const std::string& path, Json::Value& value) {
    std::ifstream in(path, std::ios::binary);
    std::string errors;
    return in && Json::parseFromStream(Json::CharReaderBuilder(), in, &value, &errors);
}

}  // namespace

bool readBundledStages(const std::string& dir, std::vector<BundledStage>& stages, std::string& error) {
    const std::string countPath = dir + "/server/plus/count.json";
    if (!std::filesystem::exists(countPath)) return true;
    Json::Value count;
    if (!readJsonFile(countPath, count) || !count.isObject() || !count["count"].isIntegral() || count["count"].asInt() < 0) {
        error = countPath + ": not {\"count\": N}";
        return false;
    }
    for (int n = 1; n <= count["count"].asInt(); ++n) {
        BundledStage stage;
        stage.n = n;
        stage.relative = "server/plusadditions/" + std::to_string(n) + ".json";
        stage.path = dir + "/" + stage.relative;
        Json::Value reply;
        if (!readJsonFile(stage.path, reply) || !reply.isObject() || !reply["json"].isString()) {
            error = stage.path + ": not a reply with a \"json\" stage document";
            return false;
        }
        stage.document = reply["json"].asString();
        stages.push_back(std::move(stage));
    }
    return true;
}
