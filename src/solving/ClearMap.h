#pragma once
// The clear map of a played grid: for each ball size a panel with the drop's x
// across (0 at the left) and the lift time down (0 at the top), one square of
// pixels per drop, the clearing drops lit. The stage tool writes the panels
// side by side as a picture file; the editor shows them as a view.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "solving/DropGrid.h"

/// RGBA8 pixels, rows top to bottom.
struct ClearMapPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

using MapColour = std::array<uint8_t, 4>;
/// A drop that clears the stage.
constexpr MapColour kMapCleared{255, 208, 64, 255};
/// A drop that loses.
constexpr MapColour kMapLost{40, 46, 66, 255};
/// A drop still undecided at the time limit.
constexpr MapColour kMapUndecided{92, 66, 110, 255};
/// Between the panels.
constexpr MapColour kMapGap{18, 20, 28, 255};

/// Where the panels lie: `cell` pixels per drop, `gap` pixels between panels,
/// side by side (the stage tool's picture) or `stacked` one above the other
/// (a window taller than wide).
struct ClearMapLayout {
    int cell = 4;
    int gap = 12;
    bool stacked = false;

    int panelWidth(const DropGridShape& grid) const { return grid.xCount() * cell; }
    int panelHeight(const DropGridShape& grid) const { return grid.atCount() * cell; }
    /// The size of the whole map.
    int mapWidth(const DropGridShape& grid) const;
    int mapHeight(const DropGridShape& grid) const;
    /// The top-left pixel of size index `s`'s panel on the map.
    int panelLeft(const DropGridShape& grid, size_t s) const { return stacked ? 0 : int(s) * (panelWidth(grid) + gap); }
    int panelTop(const DropGridShape& grid, size_t s) const { return stacked ? int(s) * (panelHeight(grid) + gap) : 0; }
    /// The drop (DropGridShape::index) under pixel (px, py) of the map (rows
    /// from the top), or nullopt between the panels and outside the map.
    std::optional<size_t> dropAt(const DropGridShape& grid, int px, int py) const;
};

/// Every size's panel, in the order of grid.sizeTags (from the left, or from the top).
ClearMapPicture drawClearMap(const DropGridShape& grid, const GridReport& report, const ClearMapLayout& layout = {});
