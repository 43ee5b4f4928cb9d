#pragma once
// Breaking text into lines for labels.

#include <functional>
#include <string>
#include <vector>

namespace engine {

/// The width of a piece of text in pixels (the font decides).
using MeasureText = std::function<int(const std::string& text)>;

/// The lines of `text`: split at every "\n" and, when `width` > 0, wrapped so
/// that no line is wider than `width`. Lines break between words; Chinese,
/// Japanese and Korean characters may break anywhere, and so may a word that
/// is wider than a line on its own. Spaces at a wrapped line's end are dropped.
std::vector<std::string> breakLines(const std::string& text, float width, const MeasureText& measure);

}  // namespace engine
