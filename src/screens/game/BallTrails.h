#pragma once
// The trail pictures of every ball on a field, held by one node drawn just
// behind the balls. A ball leaves a picture of itself each frame; the picture
// fades from opacity 30 to 0 and shrinks to nothing over 0.9 s, then goes.
//
// A full field leaves thousands of pictures alive at once, so they are plain
// records in the order they were left (which is the order they are drawn in),
// aged in one pass a frame and drawn through one sprite that takes each
// picture's place in turn: no node, action or allocation per picture.

#include <memory>
#include <vector>

#include "engine/scene/Sprite.h"

class BallTrails : public engine::Node {
public:
    /// The z order of the trails on the field: just behind the balls (z 20).
    static constexpr int kZ = 19;
    /// A picture's opacity when left, and how long it takes to vanish.
    static constexpr uint8_t kOpacity = 30;
    static constexpr float kLife = 0.9f;

    /// The trails of `field`, added to it (z 19) when it has none yet.
    static std::shared_ptr<BallTrails> of(engine::Node& field);
    /// True when trails are worth leaving: the platform draws (no rule reads
    /// them, and a platform that never draws does not draw the share picture
    /// either), or they are kept for this thread's game regardless.
    static bool wanted();
    /// Keeps the trails on this thread even where nothing is drawn (to time
    /// or test the windowed game's frame work headless).
    static void keepWithoutDrawing(bool keep);

    /// Leaves a picture of `texture` at `position` (field space), scaled (sx, sy).
    void leave(engine::TexturePtr texture, engine::Vec2 position, float sx, float sy);

    /// A picture as it shows now.
    struct Picture {
        engine::TexturePtr texture;
        engine::Vec2 position;
        float scaleX = 1, scaleY = 1;
        uint8_t opacity = kOpacity;
    };
    /// Pictures alive, oldest first.
    size_t size() const { return records_.size() - first_; }
    /// Picture `i` (0 = oldest) as it shows now.
    Picture picture(size_t i) const;

    /// Draws every picture, oldest first.
    void draw(engine::Canvas& canvas, const engine::Affine& toWorld) override;

    BallTrails();

private:
    struct Record {
        engine::TexturePtr texture;
        engine::Vec2 position;
        float scaleX, scaleY;
        double elapsed;  // double, summed frame by frame as timed actions are
        uint64_t frame;  // the director frame it was left in
    };
    /// Ages every picture left before this frame by dt and drops the vanished.
    void age(float dt);

    std::vector<Record> records_;  // alive from first_ on; the front is reused
    size_t first_ = 0;
    engine::SpritePtr sprite_;  // drawing only: takes each picture's place in turn
};
