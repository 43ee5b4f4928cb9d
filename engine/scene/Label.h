#pragma once
// A text label, rendered with a TrueType file or the system font.

#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Texture.h"

namespace engine {

enum class TextAlign { Left, Center, Right };
enum class VerticalAlign { Top, Center, Bottom };

class Label : public Node {
public:
    /// Below this many pixels of drawn font size a thin face loses strokes to
    /// the scaling: a label with a small-size font draws with that one there.
    static constexpr float kSmallTextPixels = 24;

    /// A label with a TrueType file found through the search paths. A font that
    /// cannot be opened falls back to the system font (with a log line).
    /// `smallFontPath`, when given, is the heavier face used where it is drawn small.
    static std::shared_ptr<Label> createWithFont(const std::string& text, const std::string& fontPath,
                                                 float size, const std::string& smallFontPath = {});
    /// A label with the system font (found through fontconfig; covers Latin,
    /// Japanese, Korean and Chinese).
    static std::shared_ptr<Label> createWithSystemFont(const std::string& text, float size);
    Label();

    /// Changes the text; the content size follows.
    void setString(const std::string& text);
    const std::string& string() const { return text_; }
    /// Uses a TrueType file at `size` points. Where the label is drawn below
    /// kSmallTextPixels, `smallFontPath` (a heavier face of the same family),
    /// when given, is rasterised at the drawn size in its place, so that thin
    /// strokes are neither lost nor faint; the layout stays the design size's.
    void setFont(const std::string& fontPath, float size, const std::string& smallFontPath = {});
    /// Uses the system font at `size` points.
    void setSystemFont(float size);
    /// The font file in use, or "" for the system font.
    const std::string& fontPath() const { return fontPath_; }
    float fontSize() const { return fontSize_; }
    /// Text colour with alpha (the node colour and opacity also apply).
    void setTextColor(Color4 c);
    Color4 textColor() const { return textColor_; }
    void setAlignment(TextAlign h);
    void setAlignment(TextAlign h, VerticalAlign v);
    TextAlign alignment() const { return hAlign_; }
    VerticalAlign verticalAlignment() const { return vAlign_; }
    /// Wraps lines at `width` units and, when `height` > 0, uses a box of that
    /// height (the text aligned inside it). 0 means no wrapping / natural height.
    void setDimensions(float width, float height);
    float wrapWidth() const { return boxWidth_; }

    void draw(Canvas& canvas, const Affine& toWorld) override;

private:
    void relayout();
    /// The pixel size to rasterise the small-size font at for a drawing with
    /// `toWorld` on `canvas`, or 0 where the label's own font is drawn.
    int smallPixelsFor(const Canvas& canvas, const Affine& toWorld) const;
    std::string text_;
    std::string fontPath_;
    std::string smallFontPath_;
    mutable int renderedSmallPixels_ = 0;  ///< the small-size font's pixel size in rendered_, 0 for none
    float fontSize_ = 12;
    Color4 textColor_{255, 255, 255, 255};
    TextAlign hAlign_ = TextAlign::Left;
    VerticalAlign vAlign_ = VerticalAlign::Top;
    float boxWidth_ = 0, boxHeight_ = 0;
    mutable TexturePtr rendered_;
    mutable bool dirty_ = true;
};

using LabelPtr = std::shared_ptr<Label>;

}  // namespace engine
