#include "solving/ClearMap.h"

#include <algorithm>

namespace {

const MapColour& colourOf(DropResult result) {
    switch (result) {
        case DropResult::Cleared: return kMapCleared;
        case DropResult::Lost: return kMapLost;
        case DropResult::Undecided: break;
    }
    return kMapUndecided;
}

// Paints size index `s`'s panel into `picture` with its top-left corner at column `left`.
void paintPanel(const DropGridShape& grid, const GridReport& report, size_t s, const ClearMapLayout& layout,
                ClearMapPicture& picture, int left) {
    const int nx = grid.xCount(), na = grid.atCount();
    for (int xi = 0; xi < nx; ++xi)
        for (int ai = 0; ai < na; ++ai) {
            const size_t i = grid.index(s, xi, ai);
            const MapColour& colour = colourOf(i < report.results.size() ? report.results[i] : DropResult::Undecided);
            for (int dy = 0; dy < layout.cell; ++dy) {
                uint8_t* row = &picture.rgba[(size_t(ai * layout.cell + dy) * size_t(picture.width) +
                                              size_t(left + xi * layout.cell)) * 4];
                for (int dx = 0; dx < layout.cell; ++dx) std::copy(colour.begin(), colour.end(), row + dx * 4);
            }
        }
}

ClearMapPicture blank(int width, int height) {
    ClearMapPicture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(size_t(width) * size_t(height) * 4);
    for (size_t p = 0; p < picture.rgba.size(); p += 4) std::copy(kMapGap.begin(), kMapGap.end(), &picture.rgba[p]);
    return picture;
}

}  // namespace

int ClearMapLayout::mapWidth(const DropGridShape& grid) const {
    const int panels = int(grid.sizeTags.size());
    return panels * panelWidth(grid) + std::max(panels - 1, 0) * gap;
}

std::optional<size_t> ClearMapLayout::dropAt(const DropGridShape& grid, int px, int py) const {
    if (px < 0 || py < 0 || py >= panelHeight(grid)) return std::nullopt;
    const size_t s = size_t(px / (panelWidth(grid) + gap));
    const int inPanel = px % (panelWidth(grid) + gap);
    if (s >= grid.sizeTags.size() || inPanel >= panelWidth(grid)) return std::nullopt;
    return grid.index(s, inPanel / cell, py / cell);
}

ClearMapPicture drawClearMap(const DropGridShape& grid, const GridReport& report, const ClearMapLayout& layout) {
    ClearMapPicture picture = blank(layout.mapWidth(grid), layout.panelHeight(grid));
    for (size_t s = 0; s < grid.sizeTags.size(); ++s)
        paintPanel(grid, report, s, layout, picture, layout.panelLeft(grid, s));
    return picture;
}
