/*
 * Turns stored records into the JSON of replies, and request fields into checked values. A full
 * stage can be had in two forms that must agree: a tree built on the page summary, and text
 * appended member by member. The readers never reply themselves: they return false or nullopt,
 * with a message in `why` where they take one, and the caller picks the status. Cursors are both
 * written and read here, so a change to their form has to be made in both functions.
 */
#include "api/ApiJson.h"

#include <cmath>

#include "base/Clock.h"
#include "base/Secrets.h"
#include "ops/JsonText.h"
#include "proof/ProofReferee.h"

namespace stageserver {

Json::Value authorJson(const std::optional<std::string>& id, const std::optional<std::string>& name) {
    // The id alone decides: a name without an id is dropped, and an id without a name still gives
    // an object.
    if (!id) return Json::Value(Json::nullValue);
    Json::Value author(Json::objectValue);
    author["id"] = *id;
    author["name"] = name ? Json::Value(*name) : Json::Value(Json::nullValue);
    return author;
}

Json::Value stageSummaryJson(const StageRecord& stage) {
    Json::Value out(Json::objectValue);
    out["id"] = stage.id;
    out["author"] = authorJson(stage.authorId, stage.authorName);
    out["created"] = utcTimestamp(stage.created);
    out["plays"] = Json::Int64(stage.plays);
    out["clears"] = Json::Int64(stage.clears);
    out["proved"] = stage.proof.has_value();
    out["featured"] = stage.featured;
    return out;
}

Json::Value stageJson(const StageRecord& stage) {
    Json::Value out = stageSummaryJson(stage);
    out["document"] = stage.document;
    return out;
}

std::string stageText(const StageRecord& stage) {
    // The members in jsoncpp's order (by name), as stageJson writes them.
    std::string out;
    // An eighth more than the document leaves room for escapes, and 256 bytes for the other
    // members: 8000 bytes of document reserve 9256. More than that only costs a reallocation.
    out.reserve(stage.document.size() + stage.document.size() / 8 + 256);
    out += "{\"author\":";
    if (!stage.authorId) {
        out += "null";
    } else {
        out += "{\"id\":";
        appendJsonString(out, *stage.authorId, JsonUnicode::Raw);
        out += ",\"name\":";
        if (stage.authorName)
            appendJsonString(out, *stage.authorName, JsonUnicode::Raw);
        else
            out += "null";
        out += '}';
    }
    out += ",\"clears\":";
    appendJsonNumber(out, stage.clears);
    out += ",\"created\":";
    appendJsonString(out, utcTimestamp(stage.created), JsonUnicode::Raw);
    out += ",\"document\":";
    appendJsonString(out, stage.document, JsonUnicode::Raw);
    out += stage.featured ? ",\"featured\":true" : ",\"featured\":false";
    out += ",\"id\":";
    appendJsonString(out, stage.id, JsonUnicode::Raw);
    out += ",\"plays\":";
    appendJsonNumber(out, stage.plays);
    out += stage.proof ? ",\"proved\":true}" : ",\"proved\":false}";
    return out;
}

bool readDrop(const Json::Value& value, ProofDrop& drop, std::string& why) {
    if (!value.isObject()) {
        why = "a drop is an object {\"size\", \"x\", \"at\"}";
        return false;
    }
    const Json::Value& size = value["size"];
    const Json::Value& x = value["x"];
    const Json::Value& at = value["at"];
    // A missing member reads as null and fails the type test, which must come first because the
    // conversion throws on a string. A real without a fraction counts as integral, so 2.0 is taken
    // as 2.
    if (!size.isIntegral() || size.asLargestInt() < 0 || size.asLargestInt() > 2) {
        why = "\"size\" is the size button 0, 1 or 2";
        return false;
    }
    if (!x.isNumeric() || !std::isfinite(x.asDouble()) || x.asDouble() < 0 || x.asDouble() > 640) {
        why = "\"x\" is a field x from 0 to 640";
        return false;
    }
    // The upper bound is excluded here, unlike that of x: an x of 640 passes, an `at` equal to
    // kAttemptSeconds does not.
    if (!at.isNumeric() || !std::isfinite(at.asDouble()) || at.asDouble() < 0 || at.asDouble() >= kAttemptSeconds) {
        why = "\"at\" is the lift time in seconds after the size choice, from 0 to below 30";
        return false;
    }
    // Written only after every check has passed, so a refused value leaves `drop` as it was.
    drop = {int(size.asLargestInt()), x.asDouble(), at.asDouble()};
    return true;
}

// The key is the value the order sorts by, and the id tells stages with equal keys apart. A stage
// with 12 plays gives "p12." and its id in the popular order.
std::string cursorAfter(StageOrder order, const StageRecord& stage) {
    return std::string(order == StageOrder::New ? "n" : "p") +
           std::to_string(order == StageOrder::New ? stage.created : stage.plays) + "." + stage.id;
}

std::optional<PageCursor> readCursor(StageOrder order, const std::string& text) {
    const char letter = order == StageOrder::New ? 'n' : 'p';
    const size_t dot = text.find('.');
    // The letter refuses a cursor of the other order. A dot at index 1 would mean an empty key,
    // and one at 19 at the latest leaves at most 18 digits, which fit in 64 bits, so stoll below
    // cannot overflow.
    if (text.size() < 3 || text[0] != letter || dot == std::string::npos || dot == 1 || dot > 19) return std::nullopt;
    const std::string key = text.substr(1, dot - 1);
    if (key.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const std::optional<std::string> id = normalStageId(text.substr(dot + 1));
    if (!id) return std::nullopt;
    return PageCursor{std::stoll(key), *id};
}

bool readLimit(const Target& target, int fallback, int most, int& limit, std::string& why) {
    auto it = target.query.find("limit");
    if (it == target.query.end()) {
        limit = fallback;
        return true;
    }
    const std::string& text = it->second;
    // The tests before stoi keep it from throwing: there is at least one character, digits only,
    // and at most four of them. "0020" passes as 20, "00020" is refused for its length.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(text) < 1 || std::stoi(text) > most) {
        why = "\"limit\" is a whole number from 1 to " + std::to_string(most);
        return false;
    }
    limit = std::stoi(text);
    return true;
}

}  // namespace stageserver
