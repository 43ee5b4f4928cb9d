/*
 * Turns the JSON text of clear counts into grids and finds the stage whose clear rate lies closest
 * to that of a played grid. A grid or count that fails a check empties the whole curve, grids
 * already read included, and sets the error. The search uses the first grid with the same drops as
 * the report, so rates are compared like with like.
 */
#include "solving/StageCurve.h"

#include <json/reader.h>
#include <json/value.h>

#include <cmath>
#include <memory>

#include "engine/io/FileUtils.h"

StageCurve StageCurve::fromText(const std::string& text, std::string& error) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    StageCurve curve;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &error) || !root.isObject() ||
        !root["grids"].isArray()) {
        if (error.empty()) error = "not a stage curve: no \"grids\"";
        return curve;
    }
    for (const Json::Value& g : root["grids"]) {
        Grid grid;
        const Json::Value& sizes = g["sizes"];
        if (!g.isObject() || !sizes.isArray() || !g["xStep"].isNumeric() || !g["atStep"].isNumeric() ||
            !g["atMax"].isNumeric() || !g["limit"].isNumeric() || !g["tried"].isUInt() || !g["cleared"].isArray()) {
            error = "a grid of the stage curve lacks its shape, \"tried\" or \"cleared\"";
            return StageCurve{};
        }
        // A new shape already holds the tags 0, 1 and 2; without this the sizes read would be
        // added after them.
        grid.shape.sizeTags.clear();
        for (const Json::Value& s : sizes) grid.shape.sizeTags.push_back(s.asInt());
        grid.shape.xStep = g["xStep"].asDouble();
        grid.shape.atStep = g["atStep"].asDouble();
        grid.shape.atMax = g["atMax"].asDouble();
        grid.shape.limit = g["limit"].asDouble();
        grid.tried = g["tried"].asUInt();
        for (const Json::Value& c : g["cleared"]) {
            if (!c.isUInt() || c.asUInt() > grid.tried) {
                error = "a stage of the stage curve clears more drops than were tried";
                return StageCurve{};
            }
            grid.cleared.push_back(c.asUInt());
        }
        curve.grids_.push_back(std::move(grid));
    }
    return curve;
}

const StageCurve& StageCurve::shipped() {
    static const StageCurve curve = [] {
        // The error is dropped here: a text that is no curve shows only as a curve without grids,
        // for which nearestStage gives nullopt.
        std::string error;
        return fromText(engine::FileUtils::instance().readText("data/stage_curve.json"), error);
    }();
    return curve;
}

std::optional<int> StageCurve::nearestStage(const DropGridShape& grid, const GridReport& report) const {
    if (report.cleared == 0 || report.tried == 0) return std::nullopt;
    const double rate = double(report.cleared) / double(report.tried);
    for (const Grid& g : grids_) {
        if (!g.shape.sameDrops(grid) || g.tried == 0) continue;
        std::optional<int> best;
        double bestDistance = 0;
        for (size_t i = 0; i < g.cleared.size(); ++i) {
            if (g.cleared[i] == 0) continue;
            // The logarithm makes equal factors up and down count the same: a report of 100 in
            // 1000 is log 2 away from a stage with 50 and from one with 200, and the strict
            // comparison below keeps the earlier. A count of zero, skipped above, would divide by
            // zero.
            const double distance = std::fabs(std::log(rate * double(g.tried) / double(g.cleared[i])));
            if (!best || distance < bestDistance) best = int(i) + 1, bestDistance = distance;
        }
        return best;
    }
    return std::nullopt;
}
