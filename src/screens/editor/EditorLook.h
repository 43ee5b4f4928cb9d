#pragma once
// The editor's look, which is the game's: black behind the field, text in the
// game's green in its thin font (the system font for Japanese, Korean and
// Chinese), and buttons drawn as the stage grid's tiles. Every text comes from
// the string table.

#include <initializer_list>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

namespace editorlook {

inline constexpr engine::Color4 kGreen{0, 255, 145, 255};      // the game's text green
inline constexpr engine::Color4 kDimGreen{0, 120, 70, 255};    // a button that cannot be used now
inline constexpr engine::Color4 kWhite{235, 235, 235, 255};    // the HUD's plain text
inline constexpr engine::Color4 kStatus{255, 210, 90, 255};    // what happened last
inline constexpr engine::Color4 kProblem{255, 90, 90, 255}, kRefused{255, 170, 60, 255};

/// The string table's text of `key`, each "%s" in it replaced by the next of `args`.
std::string text(const std::string& key, std::initializer_list<std::string> args = {});
/// A label of `shown` at `size` in `colour`, in the font the device language reads.
engine::LabelPtr label(const std::string& shown, float size, engine::Color4 colour = kGreen);
/// A button's picture and caption, `size` design units of its parent: the
/// stage grid's tile stretched to it, the caption in green (dimmed when `on`
/// is false, brighter when `chosen`). Its origin is its bottom-left corner.
engine::NodePtr button(engine::Size size, const std::string& caption, float textSize, bool on = true,
                       bool chosen = false);

}  // namespace editorlook
