#pragma once
// A frame as a list of the drawing it does: the director draws the scene into
// one, compares it with the frame shown last, and hands it to the platform's
// canvas only when something differs, so a screen where nothing moves costs
// no drawing and no present. Textures are compared by their content stamp,
// so a picture whose pixels changed counts as changed. An opaque fill over
// the whole world (a screen's background layer) is recorded as a clear in
// that colour in place of everything before it: the same picture, without
// painting every pixel twice.

#include <cstdint>
#include <vector>

#include "engine/scene/Canvas.h"

namespace engine {

class FrameRecord final : public Canvas {
public:
    /// Forgets what was recorded (keeping the memory) and records for a canvas
    /// of `pixels` that shows the world rectangle (0, 0, `world`).
    void restart(Size pixels, Size world);
    /// Draws everything recorded, in order, on `canvas` (in the frame it was
    /// recorded in: the textures it names must still live).
    void replay(Canvas& canvas) const;
    /// True when both draw the same picture by the same steps.
    bool operator==(const FrameRecord& other) const { return pixels_ == other.pixels_ && steps_ == other.steps_; }

    void drawTexture(const Texture& texture, Rect source, Size quadSize, const Affine& toWorld, Color4 tint,
                     bool flipX, bool flipY) override;
    void fillRect(Size size, const Affine& toWorld, Color4 color) override;
    void pushClip(Rect worldRect) override;
    void popClip() override;
    void clear(Color4 color) override;
    Size pixelSize() const override { return pixels_; }
    Size worldSize() const override { return world_; }

private:
    struct Step {
        enum class Kind : uint8_t { Texture, Fill, PushClip, PopClip, Clear } kind = Kind::Clear;
        bool flipX = false, flipY = false;
        Color4 color;
        const Texture* texture = nullptr;  ///< only replayed, never compared
        uint64_t stamp = 0;                ///< the texture's content stamp
        Rect rect;                         ///< the texture's source, or the clip
        Size size;
        Affine toWorld;
        bool operator==(const Step& o) const {
            return kind == o.kind && flipX == o.flipX && flipY == o.flipY && color == o.color && stamp == o.stamp &&
                   rect == o.rect && size == o.size && toWorld == o.toWorld;
        }
    };
    /// A new step of `kind` at the end, its other fields as default.
    Step& add(Step::Kind kind);

    /// True when the rectangle (0, 0, `size`) through `toWorld` covers the whole world, unclipped.
    bool coversWorld(Size size, const Affine& toWorld) const;

    Size pixels_, world_;
    int clips_ = 0;  ///< clips pushed and not yet popped
    std::vector<Step> steps_;
};

}  // namespace engine
