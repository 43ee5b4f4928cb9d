/*
 * Reads the shipped stages from the packed resources and turns a game number into a source to
 * simulate. Numbers up to 50 pass through as they are. Higher ones index the list of bundled
 * documents, which is read from disk again on each call.
 */
#include "tests/stages/StageList.h"

#include <json/reader.h>

#include <fstream>
#include <sstream>

namespace stagetest {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Json::Value parseJson(const std::string& text) {
    Json::Value value;
    std::string errors;
    std::istringstream in(text);
    if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &value, &errors)) return Json::Value();
    return value;
}

std::vector<std::string> bundledDocuments() {
    std::vector<std::string> documents;
    // A missing or unparsable count reply reads as 0, so the list is empty.
    const int count = parseJson(readFile(kResources + "/server/plus/count.json"))["count"].asInt();
    for (int n = 1; n <= count; ++n) {
        std::string path = kResources + "/server/plusadditions/" + std::to_string(n) + ".json";
        documents.push_back(parseJson(readFile(path))["json"].asString());
    }
    return documents;
}

StageSource sourceOf(int stage) {
    StageSource source;
    if (stage <= 50) {
        source.kind = StageSource::Kind::Builtin;
        source.stage = stage;
    } else {
        source.kind = StageSource::Kind::Document;
        std::vector<std::string> documents = bundledDocuments();
        // Stage 51 is index 0; a number past the last document leaves the text empty.
        if (size_t(stage - 51) < documents.size()) source.text = documents[stage - 51];
    }
    return source;
}

}  // namespace stagetest
