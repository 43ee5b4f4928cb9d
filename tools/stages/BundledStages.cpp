#include "BundledStages.h"

#include <json/reader.h>
#include <json/value.h>

#include <exception>
#include <filesystem>
#include <memory>

#include "engine/io/FileUtils.h"
#include "engine/net/HttpClient.h"

namespace {

// Parses a JSON file into `value`; false when it cannot be read or parsed, is
// not a regular file or is larger than a server reply may be.
bool readJsonFile(const std::string& path, Json::Value& value) {
    std::string text;
    if (!engine::FileUtils::readFile(path, engine::HttpLimits{}.maxBodyBytes, text).ok()) return false;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    } catch (const std::exception&) {  // nesting deeper than the reader allows
        return false;
    }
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
