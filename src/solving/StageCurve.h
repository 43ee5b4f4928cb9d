#pragma once
// How hard the built-in stages are, as clear rates: for each grid of drops
// they were proved on, how many drops clear each of stages 1 to 50. Worked
// out once with `pomu-stages solve` and shipped as "data/stage_curve.json",
// so that a stage a player makes can be set beside them ("about as hard as
// stage 23") on the same grid.

#include <optional>
#include <string>
#include <vector>

#include "solving/DropGrid.h"

class StageCurve {
public:
    /// The curve of one grid: its shape and each stage's clearing drops (stage 1 first).
    struct Grid {
        DropGridShape shape;
        size_t tried = 0;
        std::vector<size_t> cleared;
    };

    /// The curve from the text of "data/stage_curve.json"; an empty curve (with
    /// `error`) when the text is not one.
    static StageCurve fromText(const std::string& text, std::string& error);
    /// The shipped curve, read once from the resources (empty when missing).
    static const StageCurve& shipped();

    const std::vector<Grid>& grids() const { return grids_; }
    /// The built-in stage whose clear rate on `grid` is nearest `report`'s (by
    /// their ratio; the lower stage on a tie). nullopt when the curve was not
    /// made on that grid, or no drop of the report clears.
    std::optional<int> nearestStage(const DropGridShape& grid, const GridReport& report) const;

private:
    std::vector<Grid> grids_;
};
