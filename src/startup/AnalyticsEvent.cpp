/*
 * Builds one analytics event as a JSON object and writes it as text.
 */
#include "startup/AnalyticsEvent.h"

#include <json/json.h>

#include "engine/base/Clock.h"

std::string analyticsEventLine(const std::string& category, const std::string& action, const std::string& label,
                               int value, bool withTime) {
    Json::Value event;
    if (withTime) event["time"] = static_cast<Json::Int64>(engine::currentClock().wallSecondsWhole());
    event["category"] = category;
    event["action"] = action;
    event["label"] = label;
    event["value"] = value;
    Json::StreamWriterBuilder writer;
    // Empty indentation keeps the object on one line; jsoncpp writes members in key order,
    // whatever the order of assignment above.
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, event);
}
