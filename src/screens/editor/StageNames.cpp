/*
 * Keeps the stage names as one JSON object, path to name, stored as text under a single save-data
 * key. Nothing is cached: a read parses the whole text, and a change parses it, edits one member
 * and writes the whole object back.
 */
#include "screens/editor/StageNames.h"

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <memory>

#include "services/DataManager.h"
#include "services/SaveKeys.h"

namespace {

/// Every name kept: an empty object when the save data holds none or
/// something that is not one.
Json::Value allNames() {
    const std::string text = DataManager::getInstance()->getFileText(savekeys::kStageNames);
    Json::Value names;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string error;
    // Text that does not parse counts as no names at all, so the next setStageName writes a fresh
    // object over it.
    if (text.empty() || !reader->parse(text.data(), text.data() + text.size(), &names, &error) || !names.isObject())
        return Json::Value(Json::objectValue);
    return names;
}

}  // namespace

std::string stageName(const std::string& path) {
    const Json::Value name = allNames()[path];
    // A path without a name gives a null value here, which is not a string and so reads as "".
    return name.isString() ? name.asString().substr(0, kMaxStageNameLength) : "";
}

void setStageName(const std::string& path, const std::string& name) {
    Json::Value names = allNames();
    if (name.empty()) names.removeMember(path);
    else names[path] = name.substr(0, kMaxStageNameLength);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    DataManager::getInstance()->setFileText(savekeys::kStageNames, Json::writeString(writer, names));
}

bool isStageNameCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-'; }
