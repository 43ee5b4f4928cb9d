/*
 * Draws the results of a drop grid as an RGBA picture, one panel per size with a square of pixels
 * per drop, and maps a pixel back to its drop. Drawing fills the picture with the gap colour and
 * then paints the panels over it, so whatever they leave uncovered stays gap. Drawing and lookup
 * share the layout's panel positions and the grid's index order, and must change together.
 */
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

// Paints size index `s`'s panel into `picture`.
void paintPanel(const DropGridShape& grid, const GridReport& report, size_t s, const ClearMapLayout& layout,
                ClearMapPicture& picture) {
    const int left = layout.panelLeft(grid, s), top = layout.panelTop(grid, s);
    const int nx = grid.xCount(), na = grid.atCount();
    for (int xi = 0; xi < nx; ++xi)
        for (int ai = 0; ai < na; ++ai) {
            const size_t i = grid.index(s, xi, ai);
            // A report shorter than the grid is drawn too: drops without a result yet appear as
            // undecided.
            const MapColour& colour = colourOf(i < report.results.size() ? report.results[i] : DropResult::Undecided);
            for (int dy = 0; dy < layout.cell; ++dy) {
                // Four bytes per pixel, rows from the top. With width 10, cell 2 and a panel at
                // 0,0, xi 1, ai 2 and dy 1 give (5 * 10 + 2) * 4 = byte 208.
                uint8_t* row = &picture.rgba[(size_t(top + ai * layout.cell + dy) * size_t(picture.width) +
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
    const int panels = stacked ? 1 : int(grid.sizeTags.size());
    // Gaps lie only between panels: three panels 20 wide with gap 4 give 68. The max keeps an
    // empty grid from getting a negative gap.
    return panels * panelWidth(grid) + std::max(panels - 1, 0) * gap;
}

int ClearMapLayout::mapHeight(const DropGridShape& grid) const {
    const int panels = stacked ? int(grid.sizeTags.size()) : 1;
    return panels * panelHeight(grid) + std::max(panels - 1, 0) * gap;
}

std::optional<size_t> ClearMapLayout::dropAt(const DropGridShape& grid, int px, int py) const {
    if (px < 0 || py < 0) return std::nullopt;
    const int along = stacked ? py : px, stride = (stacked ? panelHeight(grid) : panelWidth(grid)) + gap;
    const size_t s = size_t(along / stride);
    // A stride is a panel plus the gap after it. With panels of 20 and gap 4, position 50 is pixel
    // 2 of panel 2, while 45 leaves 21 and falls in a gap.
    if (s >= grid.sizeTags.size() || along % stride >= stride - gap) return std::nullopt;
    const int x = px - panelLeft(grid, s), y = py - panelTop(grid, s);
    if (x >= panelWidth(grid) || y >= panelHeight(grid)) return std::nullopt;
    // Integer division gives all pixels of a square the same drop: with cell 4, pixels 0 to 3 are
    // column 0.
    return grid.index(s, x / cell, y / cell);
}

ClearMapPicture drawClearMap(const DropGridShape& grid, const GridReport& report, const ClearMapLayout& layout) {
    ClearMapPicture picture = blank(layout.mapWidth(grid), layout.mapHeight(grid));
    for (size_t s = 0; s < grid.sizeTags.size(); ++s) paintPanel(grid, report, s, layout, picture);
    return picture;
}
